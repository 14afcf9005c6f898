#pragma once

#include <cstdint>
#include <filesystem>

// The seconds from showing the main window, its grid holding the active records of the store
// `stock.db` in `folder`, to the first screen painted offscreen. The window is made (and the
// list loaded) before the clock starts.
double ShowGridSeconds(const std::filesystem::path& folder);

// What a user of the main window over the store in a folder waits for, and the memory it takes.
struct WindowSession {
    // From creating the window (which loads the active records) to its first painted screen.
    double StartSeconds;
    // The resident memory the started window added.
    std::int64_t StartBytes;
    // Show Inactive (F4): the reload of every record, up to the painted screen.
    double ShowInactiveSeconds;
    // The most resident memory the process had above what it had before the window was made.
    std::int64_t PeakBytes;
    // The resident memory a sort by Notes (a header click) added and left behind.
    std::int64_t KeptAfterNotesSort;
};

// Starts the main window over the store in `folder`, shows inactive records and sorts by
// Notes, as a user would.
WindowSession RunWindowSession(const std::filesystem::path& folder);

// The seconds the Import command of the main window over the store in `folder` takes, from its
// start to the reloaded list painted, importing the CSV file `csvPath`.
double ImportAndReloadSeconds(const std::filesystem::path& folder,
                              const std::filesystem::path& csvPath);
