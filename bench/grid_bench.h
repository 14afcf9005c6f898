#pragma once

#include <filesystem>

// The seconds from showing the main window, its grid holding the active records of the store
// `stock.db` in `folder`, to the first screen painted offscreen. The window is made (and the
// list loaded) before the clock starts.
double ShowGridSeconds(const std::filesystem::path& folder);
