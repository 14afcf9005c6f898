/*
 * Reads from the settings file which store to use and opens a data manager over it; a named server
 * takes precedence over the file.
 */
#include "store/store_location.h"

#include "common/ini_file.h"
#include "store/server/server_store.h"

namespace {

constexpr const char* kStoreSection = "Store";
constexpr const char* kServerKey = "Server";

} // namespace

StoreLocation ConfiguredStoreLocation() {
    StoreLocation location;
    // A missing key leaves Server empty, so IsServer() is false and FileName keeps its default.
    location.Server =
        IniFile::Load(kSettingsFileName).ReadString(kStoreSection, kServerKey).value_or("");
    location.ServerOrigin =
        std::string(kSettingsFileName) + " [" + kStoreSection + "] " + kServerKey + "=";
    return location;
}

std::unique_ptr<TDataMan> OpenStore(const StoreLocation& location,
                                    std::chrono::milliseconds busyTimeout) {
    if (!location.IsServer()) {
        return std::make_unique<TDataMan>(location.FileName, busyTimeout);
    }
    return std::make_unique<TDataMan>(
        std::make_unique<ServerStockStore>(location.Server, busyTimeout, location.ServerOrigin));
}
