#include "support/server_database.h"

#include "support/pg_probe.h"
#include "support/postgres_server.h"

#include <memory>

std::string NewServerDatabase() {
    static std::unique_ptr<TestPostgresServer> server;
    static int databases = 0;
    if (!server) {
        server = std::make_unique<TestPostgresServer>();
    }
    const std::string name = "stock_" + std::to_string(++databases);
    PgProbe(server->ConnectionString("postgres")).Exec("CREATE DATABASE " + name);
    return server->ConnectionString(name);
}
