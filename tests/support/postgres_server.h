#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A private PostgreSQL server for the tests: a new cluster in a temporary folder, run by an
// unprivileged user (the server refuses root), reached only through a Unix socket in that
// folder, with TCP off unless asked for. A guard process stops the server and removes the folder
// when this object goes, and also when the test process dies without unwinding (a crash, a kill).
class TestPostgresServer {
public:
    // The cluster's superuser, who logs in over the socket without a password.
    static constexpr const char* AdminUser = "stock_admin";

    // Creates the cluster and starts the server; throws std::runtime_error with the tools'
    // output when that fails. With `tcp` the server also listens on TCP at 127.0.0.1, which
    // only a test in a network namespace of its own may ask for, so no port is shared.
    explicit TestPostgresServer(bool tcp = false);
    ~TestPostgresServer();
    TestPostgresServer(const TestPostgresServer&) = delete;
    TestPostgresServer& operator=(const TestPostgresServer&) = delete;

    // Stops the server (ending its connections) and starts it again, on the same socket.
    void Stop();
    void Start();

    // A libpq connection string for one database of this server as one user.
    std::string ConnectionString(const std::string& database,
                                 const std::string& user = AdminUser) const;
    // The same over TCP to 127.0.0.1, for a server started with `tcp`.
    std::string TcpConnectionString(const std::string& database,
                                    const std::string& user = AdminUser) const;
    int Port() const { return FPort; }

private:
    void StartGuard();
    // Runs one of the server's programs as the server's user; throws with its output when it
    // fails.
    void RunTool(const std::string& tool, const std::vector<std::string>& arguments) const;

    std::string FFolder;
    std::string FBinaries;
    int FPort = 0;
    int FGuardPipe = -1;
    pid_t FGuard = -1;
};
