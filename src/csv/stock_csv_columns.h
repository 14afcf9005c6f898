#pragma once

#include <array>
#include <string_view>

// The column names of the stock CSV file, in the order the export writes them.
namespace StockCsvColumn {
inline constexpr std::string_view Label = "Label";
inline constexpr std::string_view SerialNumber = "Serial Number";
inline constexpr std::string_view MatNumber = "Mat Number";
inline constexpr std::string_view Technology = "Technology";
inline constexpr std::string_view Module = "Module";
inline constexpr std::string_view LocalDescription = "Local Description";
inline constexpr std::string_view DOPDescription = "DOP Description";
inline constexpr std::string_view Notes = "Notes";
inline constexpr std::string_view Quantity = "Quantity";

inline constexpr std::array<std::string_view, 9> All = {
    Label,          SerialNumber, MatNumber, Technology, Module, LocalDescription,
    DOPDescription, Notes,        Quantity};
} // namespace StockCsvColumn
