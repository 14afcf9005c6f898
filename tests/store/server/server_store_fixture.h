#pragma once

#include "store/server/server_store.h"
#include "store/uData.h"
#include "support/pg_probe.h"
#include "support/postgres_server.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The data manager over a store on the server.
class ServerDataMan : public TDataMan {
public:
    explicit ServerDataMan(const std::string& connectionString)
        : TDataMan(std::make_unique<ServerStockStore>(connectionString)) {}
};

inline TOrmStock MakeRecord(const std::string& serial, bool active = true) {
    TOrmStock record;
    record.SetSerialNo(serial);
    record.IsActive = active;
    return record;
}

inline std::vector<std::int64_t> IdsOf(const TOrmStockList& records) {
    std::vector<std::int64_t> ids;
    for (const auto& record : records) {
        ids.push_back(record.ID);
    }
    return ids;
}

inline std::vector<TOrmStock> NumberedRecords(const std::string& prefix, int count) {
    std::vector<TOrmStock> records;
    for (int i = 0; i < count; ++i) {
        records.push_back(MakeRecord(prefix + std::to_string(i)));
    }
    return records;
}

// Every test gets a database of its own on a server the test program starts for itself.
class ServerStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            Server = std::make_unique<TestPostgresServer>();
        } catch (const std::exception& error) {
            StartFailure = error.what();
        }
    }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(Server) << "the test server did not start: " << StartFailure;
        Database = "stock_test_" + std::to_string(++DatabaseCount);
        PgProbe(Server->ConnectionString("postgres")).Exec("CREATE DATABASE " + Database);
    }

    std::string ConnectionString(const std::string& user = TestPostgresServer::AdminUser) const {
        return Server->ConnectionString(Database, user);
    }
    std::size_t RowCount() {
        return std::stoul(PgProbe(ConnectionString()).Value("SELECT count(*) FROM Stock"));
    }

    static inline std::unique_ptr<TestPostgresServer> Server;
    static inline std::string StartFailure;
    static inline int DatabaseCount = 0;
    std::string Database;
};
