#include "store/server/server_conninfo.h"
#include "store/server/server_store.h"

#include <gtest/gtest.h>

namespace {

struct PasswordCase {
    const char* ConnectionString;
    const char* Secret;
};

} // namespace

TEST(ServerConnectionString, APasswordInAnyFormIsRefusedWithoutRepeatingIt) {
    const PasswordCase cases[] = {
        {"host=db.example dbname=stock password=s3cret-kv", "s3cret-kv"},
        {"password='quoted s3cret' user=anna", "quoted s3cret"},
        {"postgresql://anna:s3cret-uri@db.example/stock", "s3cret-uri"},
        {"postgresql://db.example/stock?password=s3cret-query", "s3cret-query"},
        {"service=stock password=", ""},
    };
    for (const auto& testCase : cases) {
        const std::string fault = ServerConnectionStringFault(testCase.ConnectionString);
        EXPECT_NE(fault.find("~/.pgpass"), std::string::npos) << testCase.ConnectionString;
        EXPECT_NE(fault.find("pg_service.conf"), std::string::npos) << testCase.ConnectionString;
        if (*testCase.Secret) {
            EXPECT_EQ(fault.find(testCase.Secret), std::string::npos) << fault;
        }
        try {
            ServerStockStore store(testCase.ConnectionString);
            ADD_FAILURE() << "opened " << testCase.ConnectionString;
        } catch (const StoreOpenError& error) {
            EXPECT_NE(std::string(error.what()).find("~/.pgpass"), std::string::npos);
        }
    }
}

TEST(ServerConnectionString, StringsWithoutAPasswordPass) {
    for (const char* accepted : {"host=stock.example dbname=stock user=anna", "service=stock",
                                 "postgresql://anna@stock.example/stock?sslmode=verify-full",
                                 "passfile=/home/anna/.pgpass host=stock.example"}) {
        EXPECT_EQ(ServerConnectionStringFault(accepted), "") << accepted;
    }
    EXPECT_NE(ServerConnectionStringFault("host=a dbname"), "") << "a broken string is refused";
}
