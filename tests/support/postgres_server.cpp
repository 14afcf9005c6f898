/*
 * Sets up a throwaway PostgreSQL cluster in a temporary folder and runs it for the life of the
 * object. The constructor makes the folder, starts a guard process, then runs initdb, writes the
 * settings and starts the server with pg_ctl. The guard waits on a pipe whose write end this
 * process holds, so the server is stopped and the folder removed when the destructor closes it or
 * when the process ends in any way. Since PostgreSQL refuses to run as root, children switch to an
 * unprivileged user when the tests are root.
 */
#include "support/postgres_server.h"

#include "support/temp_dir.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr const char* kDebianServers = "/usr/lib/postgresql";

// The bin folder of the newest server Debian installed.
std::string ServerBinaries() {
    std::error_code error;
    std::vector<std::filesystem::path> found;
    // With the error code a missing folder gives an empty loop instead of an exception, so the
    // clearer message below is thrown.
    for (const auto& entry : std::filesystem::directory_iterator(kDebianServers, error)) {
        if (std::filesystem::exists(entry.path() / "bin" / "initdb")) {
            found.push_back(entry.path() / "bin");
        }
    }
    if (found.empty()) {
        throw std::runtime_error(std::string("no PostgreSQL server under ") + kDebianServers +
                                 " (Debian package postgresql)");
    }
    // Versions are compared as numbers, because as text "9" would sort after "16". Folder names
    // must therefore begin with digits, or stoi throws.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::stoi(a.parent_path().filename().string()) <
               std::stoi(b.parent_path().filename().string());
    });
    return found.back().string();
}

bool IsRoot() {
    return geteuid() == 0;
}

// In a child between fork and exec: becomes the server's user when the tests run as root.
void BecomeServerUser() {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. A failed step ends the child, so the program never runs as root by accident.
    if (IsRoot() && (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) {
        _exit(127);
    }
}

// The pointers lead into the caller's strings, which must stay alive and unchanged until exec.
// Callers build the vector before fork, so the child has no memory to allocate for it.
std::vector<char*> ArgumentVector(std::vector<std::string>& arguments) {
    std::vector<char*> vector;
    for (auto& argument : arguments) {
        vector.push_back(argument.data());
    }
    vector.push_back(nullptr);
    return vector;
}

} // namespace

TestPostgresServer::TestPostgresServer(bool tcp) : FBinaries(ServerBinaries()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "stock-pg-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the folder for its owner alone, which is why
    // root has to hand it over next.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder for the test server");
    }
    FFolder = pattern;
    if (IsRoot() && chown(FFolder.c_str(), kNobody, kNoGroup) != 0) {
        throw std::runtime_error("cannot hand " + FFolder + " to the server's user");
    }
    // The guard comes before anything that can fail later: a constructor that throws runs no
    // destructor, but the pipe closes at the latest with the process, and the folder is then
    // removed.
    StartGuard();
    // The socket lives in this folder alone, so any number names it without meeting another
    // server's; one from the process ID keeps the names apart in a listing.
    FPort = 20000 + static_cast<int>(getpid() % 40000);
    RunTool("initdb", {"-D", FFolder + "/data", "-U", AdminUser, "--auth=trust", "-E", "UTF8",
                       "--locale=C", "--no-sync"});
    // The server reads this file after postgresql.conf, so these values win. An empty
    // listen_addresses turns TCP off. The port lies between 20000 and 59999; process 61234 gets
    // 20000 + 21234 = 41234. Durability is switched off for speed, as the data need not survive a
    // crash.
    WriteTextFile(FFolder + "/data/postgresql.auto.conf",
                  std::string("listen_addresses = '") + (tcp ? "127.0.0.1" : "") + "'\n" +
                      "unix_socket_directories = '" + FFolder +
                      "'\nport = " + std::to_string(FPort) +
                      "\nfsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                      "shared_buffers = 16MB\nmax_connections = 20\n");
    if (IsRoot() && chown((FFolder + "/data/postgresql.auto.conf").c_str(), kNobody, kNoGroup)) {
        throw std::runtime_error("cannot hand the server's settings to its user");
    }
    Start();
}

TestPostgresServer::~TestPostgresServer() {
    // Closing the pipe tells the guard to stop the server and remove the folder; waiting for
    // it leaves nothing behind when the object is gone.
    if (FGuardPipe >= 0) {
        // The pipe must be closed before the wait, or the guard would still be waiting for it and
        // neither side would go on.
        close(FGuardPipe);
    }
    if (FGuard > 0) {
        waitpid(FGuard, nullptr, 0);
    }
}

void TestPostgresServer::StartGuard() {
    int pipeEnds[2];
    // Close-on-exec keeps the write end out of the programs started later. A server that inherited
    // it would hold the pipe open, and the guard would never see its end.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make the test server's guard pipe");
    }
    // The arguments after the script become $0 (pg_ctl), $1 (the data folder) and $2 (the whole
    // folder), so no path has to be quoted into the script. An immediate stop skips the clean
    // shutdown, which is pointless for data about to be deleted.
    std::vector<std::string> arguments = {
        "/bin/sh", "-c",
        // Waits until every writer of the pipe is gone, then stops the server and cleans up.
        "cat >/dev/null; \"$0\" stop -D \"$1\" -m immediate -s >/dev/null 2>&1; rm -rf \"$2\"",
        FBinaries + "/pg_ctl", FFolder + "/data", FFolder};
    auto argv = ArgumentVector(arguments);
    FGuard = fork();
    if (FGuard < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        throw std::runtime_error("cannot start the test server's guard");
    }
    if (FGuard == 0) {
        // Its own session, so a signal to the test's process group leaves it to clean up.
        setsid();
        const int quiet = open("/dev/null", O_WRONLY);
        // dup2 clears close-on-exec on the copy, so the read end survives as standard input while
        // the child's inherited write end closes at exec.
        dup2(pipeEnds[0], STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        BecomeServerUser();
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[0]);
    FGuardPipe = pipeEnds[1];
}

void TestPostgresServer::RunTool(const std::string& tool,
                                 const std::vector<std::string>& toolArguments) const {
    std::vector<std::string> arguments = {FBinaries + "/" + tool};
    arguments.insert(arguments.end(), toolArguments.begin(), toolArguments.end());
    auto argv = ArgumentVector(arguments);
    const std::string logPath = FFolder + "/" + tool + ".out";
    // Opened before the fork with the test's own rights; the tool inherits the open file and can
    // write to it after the change of user.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t child = fork();
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        // The server's user may have no access to the test's current folder, so the tool starts in
        // one it owns.
        if (chdir(FFolder.c_str()) != 0) {
            _exit(127);
        }
        BecomeServerUser();
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    const bool ran = child > 0 && waitpid(child, &status, 0) == child;
    close(log);
    if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string output = ReadTextFile(logPath);
        // pg_ctl itself says little about a failed start; the server's reason is in the file given
        // with -l.
        if (tool == "pg_ctl") {
            output += ReadTextFile(FFolder + "/server.log");
        }
        throw std::runtime_error(tool + " failed:\n" + output);
    }
}

// With -w pg_ctl returns only when the server is ready, or fails after 60 seconds, so a connection
// can follow at once.
void TestPostgresServer::Start() {
    RunTool("pg_ctl", {"start", "-D", FFolder + "/data", "-l", FFolder + "/server.log", "-w", "-t",
                       "60", "-s"});
}

// A fast stop disconnects the clients and shuts down cleanly. The data and settings stay, so Start
// brings back the same databases on the same port.
void TestPostgresServer::Stop() {
    RunTool("pg_ctl", {"stop", "-D", FFolder + "/data", "-m", "fast", "-w", "-t", "60", "-s"});
}

// Works only for a server constructed with tcp set; otherwise it does not listen on 127.0.0.1.
std::string TestPostgresServer::TcpConnectionString(const std::string& database,
                                                    const std::string& user) const {
    return "host=127.0.0.1 port=" + std::to_string(FPort) + " dbname='" + database + "' user='" +
           user + "'";
}

// libpq takes a host that begins with a slash as the folder of a Unix socket, and the port then
// only selects the socket file in it, such as .s.PGSQL.41234.
std::string TestPostgresServer::ConnectionString(const std::string& database,
                                                 const std::string& user) const {
    return "host='" + FFolder + "' port=" + std::to_string(FPort) + " dbname='" + database +
           "' user='" + user + "'";
}
