#pragma once

#include <array>
#include <string_view>

// The column names of the stock CSV file, in the order the export writes them.
namespace StockCsvColumn {
inline constexpr std::string_view kLabel = "Label";
inline constexpr std::string_view kSerialNumber = "Serial Number";
inline constexpr std::string_view kMatNumber = "Mat Number";
inline constexpr std::string_view kTechnology = "Technology";
inline constexpr std::string_view kModule = "Module";
inline constexpr std::string_view kLocalDescription = "Local Description";
inline constexpr std::string_view kDOPDescription = "DOP Description";
inline constexpr std::string_view kNotes = "Notes";
inline constexpr std::string_view kQuantity = "Quantity";

inline constexpr std::array<std::string_view, 9> kAll = {
    kLabel,          kSerialNumber, kMatNumber, kTechnology, kModule, kLocalDescription,
    kDOPDescription, kNotes,        kQuantity};
} // namespace StockCsvColumn
