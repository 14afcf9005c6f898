#pragma once

#include "support/temp_dir.h"

#include <QByteArray>
#include <QProcess>
#include <string>
#include <vector>

// A CUPS scheduler of the test's own, for tests that print through the real driver chain: its
// configuration, spool, logs and socket lie in a temporary folder, it listens on that Unix
// socket only, and its one backend, "capture", keeps each job's printer data as a file. While
// it runs, this process's libcups and every child started (CUPS_SERVER) talk to it, never to the
// system's scheduler. The destructor stops it, also when a test fails; it also dies with the
// test program.
class CupsScheduler {
public:
    // Starts the scheduler and waits until it answers. Throws std::runtime_error when it
    // cannot start.
    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // Adds an enabled queue with a driver's PPD (a name "lpinfo -m" lists) and its options,
    // printing into a capture folder of its own. Throws std::runtime_error when lpadmin fails.
    void AddQueue(const std::string& name, const std::string& model,
                  const std::vector<std::string>& options = {});
    // The PPD the scheduler keeps for the queue.
    QByteArray QueuePpd(const std::string& queue) const;
    // Makes the queue refuse new jobs, as "cupsreject" does, giving the reason when there is one.
    void RejectJobs(const std::string& queue, const std::string& reason = {});
    // Pauses the queue with a reason, as "cupsdisable -r" does: it keeps new jobs until resumed.
    void Pause(const std::string& queue, const std::string& reason);
    void Resume(const std::string& queue);
    // Waits until the scheduler has no job pending or printing; false when jobs are still
    // open after two minutes.
    bool WaitForJobs() const;
    // The printer data of the queue's jobs that reached the backend, in job order.
    std::vector<QByteArray> CapturedJobs(const std::string& queue) const;
    // The scheduler's error log, for the messages of a failed test.
    std::string ErrorLog() const;

private:
    std::string CaptureFolder(const std::string& queue) const;
    void WriteConfiguration() const;

    TempDir FRoot;
    std::string FSocket;
    QProcess FDaemon;
    QByteArray FPreviousServer;
    bool FHadServer = false;
};
