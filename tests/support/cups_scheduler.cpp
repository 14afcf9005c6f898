/*
 * Runs a private cupsd out of a temporary folder and collects what its queues would send to a
 * printer. The constructor writes the configuration, points CUPS_SERVER and libcups at the socket,
 * starts the daemon and polls until it accepts a connection. Queues are managed by running the
 * CUPS command line tools against that socket, while jobs pass through the installed filters into
 * the capture script, which leaves one .prn file per job in the queue's folder. Tests add a queue,
 * print, call WaitForJobs and only then read CapturedJobs, because the files appear as the
 * scheduler works through the jobs.
 */
#include "support/cups_scheduler.h"

#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cups/cups.h>
#include <filesystem>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kJobLimit = std::chrono::minutes(2);
constexpr unsigned long kPollMilliseconds = 100;
const char* const kDriverFolder = "/usr/lib/cups";

// The backend: copies the job's data to a file named after the job, so that every job of a
// queue keeps its own, and renames it into place only when it is whole.
const char* const kCaptureBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct capture "Unknown" "Capture of the printer data"'
    exit 0
fi
folder=${DEVICE_URI#capture:}
name=$(printf 'job-%08d.prn' "$1")
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$folder/$name.part" || exit 1
mv "$folder/$name.part" "$folder/$name"
)";

void WriteFile(const fs::path& path, const std::string& text) {
    WriteTextFile(path.string(), text);
}

// Searches only the listed folders, not PATH, so cupsd in an sbin folder is found even when the
// user's PATH leaves such folders out.
std::string FindProgram(const char* name) {
    const QString found = QStandardPaths::findExecutable(
        QString::fromLatin1(name), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (found.isEmpty()) {
        throw std::runtime_error(std::string(name) + " is not installed (packages cups, "
                                                     "cups-client)");
    }
    return found.toStdString();
}

// Runs one of the CUPS administration commands; throws with its output when it fails.
void RunAdministration(const char* program, const QStringList& arguments) {
    QProcess command;
    command.setProcessChannelMode(QProcess::MergedChannels);
    command.start(QString::fromStdString(FindProgram(program)), arguments);
    // waitForFinished also returns false when the program never started or ran longer than a
    // minute. The exit code means something only after a normal exit, so it is tested last.
    if (!command.waitForFinished(60000) || command.exitStatus() != QProcess::NormalExit ||
        command.exitCode() != 0) {
        throw std::runtime_error(std::string(program) + " " + arguments.join(' ').toStdString() +
                                 " failed: " + command.readAll().toStdString());
    }
}

bool Answers(const std::string& socket) {
    // A host name that begins with a slash makes libcups connect to a Unix socket, and the port of
    // 0 then plays no part. The attempt blocks for at most 1000 ms and sends no request: an
    // accepted connection is the whole test.
    http_t* http = httpConnect2(socket.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                                1000, nullptr);
    if (http == nullptr) {
        return false;
    }
    httpClose(http);
    return true;
}

} // namespace

// FSocket is built from FRoot, so FRoot must stay declared before it in the class.
CupsScheduler::CupsScheduler() : FSocket(FRoot.File("cups.sock")) {
    // The filters run as the scheduler's unprivileged user and need to reach the spool.
    fs::permissions(FRoot.Path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    WriteConfiguration();

    // The value is copied into a QByteArray because the setenv below may invalidate the pointer
    // getenv returned. The flag tells a variable that was unset from one that was set but empty,
    // so the destructor can restore either state.
    if (const char* previous = std::getenv("CUPS_SERVER")) {
        FHadServer = true;
        FPreviousServer = previous;
    }
    // The environment variable reaches child processes; cupsSetServer covers libcups in this
    // process, which may have read the variable already.
    setenv("CUPS_SERVER", FSocket.c_str(), 1);
    cupsSetServer(FSocket.c_str());

    FDaemon.setProgram(QString::fromStdString(FindProgram("cupsd")));
    // With -f the daemon stays in the foreground, so the process QProcess watches and terminates
    // is the scheduler itself and not a parent that exits at once.
    FDaemon.setArguments({"-f", "-c", QString::fromStdString(FRoot.File("cupsd.conf")), "-s",
                          QString::fromStdString(FRoot.File("cups-files.conf"))});
    FDaemon.setProcessChannelMode(QProcess::MergedChannels);
    // The scheduler goes with the test program, however that ends.
    FDaemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Linux ties the death signal to the thread that forks, so the object has to be created on a
    // thread that lives as long as the scheduler is needed.
    FDaemon.start();
    if (!FDaemon.waitForStarted()) {
        throw std::runtime_error("cupsd did not start: " + FDaemon.errorString().toStdString());
    }
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    // waitForStarted only tells that the program was executed; the socket starts to accept later,
    // once cupsd has read its configuration.
    while (!Answers(FSocket)) {
        if (FDaemon.state() == QProcess::NotRunning || std::chrono::steady_clock::now() > limit) {
            throw std::runtime_error("cupsd does not answer: " + FDaemon.readAll().toStdString() +
                                     ErrorLog());
        }
        QThread::msleep(kPollMilliseconds);
    }
}

CupsScheduler::~CupsScheduler() {
    // SIGTERM gives the scheduler ten seconds to shut down before it is killed. It has to be gone
    // before the members are destroyed, since it works inside FRoot's folder.
    FDaemon.terminate();
    if (!FDaemon.waitForFinished(10000)) {
        FDaemon.kill();
        FDaemon.waitForFinished();
    }
    if (FHadServer) {
        setenv("CUPS_SERVER", FPreviousServer.constData(), 1);
    } else {
        unsetenv("CUPS_SERVER");
    }
    // Null drops the override, so libcups goes back to its normal lookup; the environment is
    // restored first for that lookup to find the old value.
    cupsSetServer(nullptr);
}

void CupsScheduler::WriteConfiguration() const {
    const fs::path root = FRoot.Path();
    // ServerRoot is the folder itself, so cupsd keeps the PPDs in "ppd", where QueuePpd reads
    // them. "capture" receives one subfolder per queue from AddQueue.
    for (const char* folder : {"spool", "tmp", "cache", "state", "log", "ppd", "capture"}) {
        fs::create_directory(root / folder);
    }
    // The filters run as the scheduler's unprivileged user and keep their temporary files here
    // (cups-filters' gstoraster among them), as in the system's own spool.
    fs::permissions(root / "tmp", fs::perms::all | fs::perms::sticky_bit);
    const fs::path serverBin = root / "serverbin";
    fs::create_directory(serverBin);
    // The system's parts are linked, not copied, and one that is not installed is skipped.
    // "backend" is missing from the list on purpose: it becomes a real folder below, holding the
    // capture script alone.
    for (const char* part : {"filter", "driver", "daemon", "monitor", "notifier", "cgi-bin"}) {
        if (fs::exists(fs::path(kDriverFolder) / part)) {
            fs::create_directory_symlink(fs::path(kDriverFolder) / part, serverBin / part);
        }
    }
    fs::create_directory(serverBin / "backend");
    WriteFile(serverBin / "backend" / "capture", kCaptureBackend);
    // Run as root by the scheduler (mode 0700), so it may write into the capture folders.
    fs::permissions(serverBin / "backend" / "capture", fs::perms::owner_all);

    // The policy names no authentication or required user, so the administration commands run
    // without asking for a password. MaxLogSize 0 turns log rotation off, which keeps all messages
    // in the one file ErrorLog reads.
    WriteFile(root / "cupsd.conf",
              "Listen " + FSocket +
                  "\n"
                  "WebInterface No\n"
                  "Browsing No\n"
                  "BrowseLocalProtocols none\n"
                  "DefaultAuthType None\n"
                  "LogLevel warn\n"
                  "MaxLogSize 0\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n"
                  "  JobPrivateAccess all\n  JobPrivateValues none\n"
                  "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                  "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                  "</Policy>\n");
    // Each path the scheduler writes to is moved below the temporary folder; only DataDir still
    // names the system's shared data.
    WriteFile(root / "cups-files.conf",
              "FileDevice No\n"
              "ServerRoot " +
                  root.string() + "\nRequestRoot " + (root / "spool").string() + "\nTempDir " +
                  (root / "tmp").string() + "\nCacheDir " + (root / "cache").string() +
                  "\nStateDir " + (root / "state").string() + "\nAccessLog " +
                  (root / "log" / "access_log").string() + "\nErrorLog " +
                  (root / "log" / "error_log").string() + "\nPageLog " +
                  (root / "log" / "page_log").string() + "\nServerBin " + serverBin.string() +
                  "\nDataDir /usr/share/cups\nSystemGroup root\n");
}

// The backend gets this path back by cutting "capture:" off the device URI. The queue name goes in
// unescaped, so it must be valid both as a folder name and within a URI.
std::string CupsScheduler::CaptureFolder(const std::string& queue) const {
    return FRoot.File("capture/" + queue);
}

void CupsScheduler::AddQueue(const std::string& name, const std::string& model,
                             const std::vector<std::string>& options) {
    // The backend does not create the folder; without it the redirection fails and so does the
    // job.
    fs::create_directory(CaptureFolder(name));
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, before -p
    // lpadmin would take it as a demand for encryption.
    QStringList arguments = {"-h",
                             QString::fromStdString(FSocket),
                             "-p",
                             QString::fromStdString(name),
                             "-E",
                             "-v",
                             QString::fromStdString("capture:" + CaptureFolder(name)),
                             "-m",
                             QString::fromStdString(model)};
    for (const std::string& option : options) {
        arguments << "-o" << QString::fromStdString(option);
    }
    RunAdministration("lpadmin", arguments);
}

QByteArray CupsScheduler::QueuePpd(const std::string& queue) const {
    const std::string ppd = ReadTextFile(FRoot.File("ppd/" + queue + ".ppd"));
    return QByteArray(ppd.data(), static_cast<qsizetype>(ppd.size()));
}

void CupsScheduler::RejectJobs(const std::string& queue, const std::string& reason) {
    QStringList arguments = {"-h", QString::fromStdString(FSocket)};
    if (!reason.empty()) {
        arguments << "-r" << QString::fromStdString(reason);
    }
    RunAdministration("cupsreject", arguments << QString::fromStdString(queue));
}

// New jobs are still accepted and stay active while the queue is paused, so WaitForJobs runs into
// its time limit if one is waiting here. Call Resume first.
void CupsScheduler::Pause(const std::string& queue, const std::string& reason) {
    RunAdministration("cupsdisable",
                      {"-h", QString::fromStdString(FSocket), "-r", QString::fromStdString(reason),
                       QString::fromStdString(queue)});
}

void CupsScheduler::Resume(const std::string& queue) {
    RunAdministration("cupsenable",
                      {"-h", QString::fromStdString(FSocket), QString::fromStdString(queue)});
}

bool CupsScheduler::WaitForJobs() const {
    const auto limit = std::chrono::steady_clock::now() + kJobLimit;
    for (;;) {
        cups_job_t* jobs = nullptr;
        // The null name and the 0 ask for the jobs of all queues and all users. An aborted or
        // cancelled job is no longer active either, so a true result does not prove that data was
        // captured.
        const int open = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
        // cupsGetJobs2 returns -1 on failure, which must not reach cupsFreeJobs as a count. Such a
        // failure is not zero jobs, so the loop tries again until the limit.
        cupsFreeJobs(std::max(open, 0), jobs);
        if (open == 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        QThread::msleep(kPollMilliseconds);
    }
}

std::vector<QByteArray> CupsScheduler::CapturedJobs(const std::string& queue) const {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(CaptureFolder(queue))) {
        // A job still being written is named like job-00000012.prn.part; its extension is ".part",
        // so it is left out.
        if (entry.path().extension() == ".prn") {
            files.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified. The job numbers are padded to eight digits, so text order is
    // job order: job-00000009.prn comes before job-00000010.prn.
    std::sort(files.begin(), files.end());
    std::vector<QByteArray> jobs;
    for (const std::string& file : files) {
        const std::string bytes = ReadTextFile(file);
        // The explicit size keeps zero bytes, which printer data may contain.
        jobs.emplace_back(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return jobs;
}

std::string CupsScheduler::ErrorLog() const {
    const std::string path = FRoot.File("log/error_log");
    // The log may not exist yet when the start fails early; an empty text then lets the
    // constructor still report the daemon's own output.
    return fs::exists(path) ? ReadTextFile(path) : std::string();
}
