/*
 * Keeps one PostgreSQL server for the whole test program in a function-local static and creates
 * databases on it, named by a counter: stock_1, then stock_2 and so on.
 */
#include "support/server_database.h"

#include "support/pg_probe.h"
#include "support/postgres_server.h"

#include <memory>

TestPostgresServer& SharedTestServer() {
    static std::unique_ptr<TestPostgresServer> server;
    if (!server) {
        server = std::make_unique<TestPostgresServer>();
    }
    return *server;
}

std::string NewServerDatabase() {
    static int databases = 0;
    TestPostgresServer& server = SharedTestServer();
    const std::string name = "stock_" + std::to_string(++databases);
    PgProbe(server.ConnectionString("postgres")).Exec("CREATE DATABASE " + name);
    return server.ConnectionString(name);
}
