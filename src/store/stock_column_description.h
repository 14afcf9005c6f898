#pragma once

#include "store/ustock_model.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Everything the program knows of one column of the stock table, in one place: the stored
// column, the record's value it holds, its column in the grid, its column in the CSV file and
// its control in the edit dialog. The store's schema, the grid, the CSV export and import and
// the edit dialog all read the rows of kStockColumnDescriptions, so a new column is one row
// there; each store adds a stored column that an existing table lacks when it opens it.

// The columns of the stock grid, by index. The index decides the cell text and the sort
// key, and is the key under which config.ini keeps the column's place; where a column stands
// on screen is its position (see list/column_order.h).
enum StockColumn : int {
    colID = 0,
    colSerialNo = 1,
    colMaterialNo = 2,
    colTechnology = 3,
    colModule = 4,
    colLocalDescr = 5,
    colDOPDescr = 6,
    colActive = 7,
    colNotes = 8,
    colQuantity = 9,
};

// Which of the record's values a column holds.
enum class StockValue : std::uint8_t {
    // The key the store picks.
    ID,
    // One of the record's texts.
    Text,
    // One of the record's flags.
    Flag,
    // The quantity.
    Quantity,
};

// The kind of control through which the edit dialog edits a column; the dialog maps each to
// its widget.
enum class EditControl : std::uint8_t {
    // The column is not in the dialog.
    None,
    // A one-line edit of a text.
    Line,
    // An editable drop-down list of the values the column holds already.
    Lookup,
    // An edit of several lines.
    Memo,
    // The quantity edit.
    Quantity,
    // A check box with its caption, for a flag.
    Check,
};

// A rectangle of the dialog's declared layout, in pixels.
struct DialogPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The column in the grid.
struct GridColumnDescription {
    // Its StockColumn index; -1 for a column the grid does not show.
    int Index = -1;
    // The header caption.
    const char* Caption = "";
    // The width in pixels as the grid starts.
    int Width = 0;
    // Centred rather than left-aligned.
    bool Centred = false;
    // Its position in the arrangement the form declares, before a saved order is restored.
    int DeclaredPosition = -1;
};

// The column in the edit dialog.
struct DialogFieldDescription {
    // The label beside the control, or the check box's own caption.
    const char* Caption = "";
    EditControl Control = EditControl::None;
    // Where the control stands in the declared layout.
    DialogPlace Place;
    // Its place in the order the Tab key walks the controls, 0 first.
    int TabPosition = -1;
};

struct StockColumnDescription {
    // The stored column's name; the key's is "ID". It also names the dialog's control, after
    // the control's prefix ("lbledt_SerialNo").
    std::string_view Name;
    StockValue Value = StockValue::Text;
    // For a text: which of the record's texts, and the setter that stores a new value of it
    // (the setters of technology and module keep the local description in step).
    TOrmStock::TextField Text = TOrmStock::txSerialNo;
    void (TOrmStock::*SetText)(std::string_view) = nullptr;
    // For a text the CSV import fills: its member of the texts of a new item.
    std::string_view TOrmStock::ItemTexts::*ItemText = nullptr;
    // For a flag: the record's member.
    bool TOrmStock::*Flag = nullptr;
    GridColumnDescription Grid;
    // The name of the column in the CSV file; empty for a column the export does not write.
    std::string_view CsvName;
    // Whether the CSV import reads the column (it then must be in the file).
    bool Imported = false;
    DialogFieldDescription Dialog;

    // The row with the column also in the grid, the CSV file or the dialog.
    constexpr StockColumnDescription InGrid(const GridColumnDescription& grid) const {
        StockColumnDescription column = *this;
        column.Grid = grid;
        return column;
    }
    constexpr StockColumnDescription InCsv(std::string_view name, bool imported) const {
        StockColumnDescription column = *this;
        column.CsvName = name;
        column.Imported = imported;
        return column;
    }
    constexpr StockColumnDescription InDialog(const DialogFieldDescription& dialog) const {
        StockColumnDescription column = *this;
        column.Dialog = dialog;
        return column;
    }
};

// A row of the description that holds the key, a text, a flag or the quantity, shown nowhere
// until the row says so.
constexpr StockColumnDescription StoredColumn(std::string_view name, StockValue value) {
    StockColumnDescription column{};
    column.Name = name;
    column.Value = value;
    return column;
}
constexpr StockColumnDescription KeyColumn(std::string_view name) {
    return StoredColumn(name, StockValue::ID);
}
constexpr StockColumnDescription
TextColumn(std::string_view name, TOrmStock::TextField text,
           void (TOrmStock::*setText)(std::string_view),
           std::string_view TOrmStock::ItemTexts::*itemText = nullptr) {
    StockColumnDescription column = StoredColumn(name, StockValue::Text);
    column.Text = text;
    column.SetText = setText;
    column.ItemText = itemText;
    return column;
}
constexpr StockColumnDescription FlagColumn(std::string_view name, bool TOrmStock::*flag) {
    StockColumnDescription column = StoredColumn(name, StockValue::Flag);
    column.Flag = flag;
    return column;
}
constexpr StockColumnDescription QuantityColumn(std::string_view name) {
    return StoredColumn(name, StockValue::Quantity);
}

// The key first, then the stored columns in the order of the table, which is also the order of
// the CSV file's columns and the order in which the dialog stores its controls' texts.
inline constexpr std::array<StockColumnDescription, 11> kStockColumnDescriptions = {
    KeyColumn("ID").InGrid({colID, "ID", 50, false, 0}).InCsv("Label", false),
    TextColumn("SerialNo", TOrmStock::txSerialNo, &TOrmStock::SetSerialNo,
               &TOrmStock::ItemTexts::SerialNo)
        .InGrid({colSerialNo, "Serial No.", 150, false, 1})
        .InCsv("Serial Number", true)
        .InDialog({"Serial No", EditControl::Line, {101, 24, 131, 23}, 0}),
    TextColumn("MaterialNo", TOrmStock::txMaterialNo, &TOrmStock::SetMaterialNo,
               &TOrmStock::ItemTexts::MaterialNo)
        .InGrid({colMaterialNo, "Material No.", 150, false, 2})
        .InCsv("Mat Number", true)
        .InDialog({"Material No", EditControl::Line, {101, 64, 230, 23}, 1}),
    TextColumn("Technology", TOrmStock::txTechnology, &TOrmStock::SetTechnology,
               &TOrmStock::ItemTexts::Technology)
        .InGrid({colTechnology, "Technology", 100, false, 3})
        .InCsv("Technology", true)
        .InDialog({"Technology", EditControl::Lookup, {101, 104, 191, 23}, 4}),
    TextColumn("Module", TOrmStock::txModule, &TOrmStock::SetModule, &TOrmStock::ItemTexts::Module)
        .InGrid({colModule, "Module", 150, false, 4})
        .InCsv("Module", true)
        .InDialog({"Module", EditControl::Lookup, {101, 144, 192, 23}, 5}),
    TextColumn("LocalDescr", TOrmStock::txLocalDescr, &TOrmStock::SetLocalDescr)
        .InGrid({colLocalDescr, "Local Description", 200, false, 5})
        .InCsv("Local Description", false),
    TextColumn("DOPDescr", TOrmStock::txDOPDescr, &TOrmStock::SetDOPDescr,
               &TOrmStock::ItemTexts::DOPDescr)
        .InGrid({colDOPDescr, "DOP Description", 200, false, 7})
        .InCsv("DOP Description", true)
        .InDialog({"DOP Description", EditControl::Line, {101, 184, 230, 23}, 6}),
    TextColumn("Notes", TOrmStock::txNotes, &TOrmStock::SetNotes)
        .InGrid({colNotes, "Notes", 250, false, 9})
        .InCsv("Notes", false)
        .InDialog({"Notes", EditControl::Memo, {101, 272, 230, 90}, 2}),
    FlagColumn("IsActive", &TOrmStock::IsActive)
        .InGrid({colActive, "Active", 50, true, 8})
        .InDialog({"Active", EditControl::Check, {63, 376, 51, 19}, 3}),
    FlagColumn("PrintFlag", &TOrmStock::PrintFlag),
    QuantityColumn("Quantity")
        .InGrid({colQuantity, "Quantity", 90, false, 6})
        .InCsv("Quantity", false)
        .InDialog({"Quantity", EditControl::Quantity, {101, 224, 80, 23}, 7}),
};

// How many rows of the description satisfy `Holds`.
template <bool (*Holds)(const StockColumnDescription&)> constexpr std::size_t CountStockColumns() {
    std::size_t count = 0;
    for (const auto& column : kStockColumnDescriptions) {
        count += Holds(column) ? 1 : 0;
    }
    return count;
}

// The rows of the description that satisfy `Holds`, in the description's order.
template <bool (*Holds)(const StockColumnDescription&)> constexpr auto SelectStockColumns() {
    std::array<const StockColumnDescription*, CountStockColumns<Holds>()> columns{};
    std::size_t next = 0;
    for (const auto& column : kStockColumnDescriptions) {
        if (Holds(column)) {
            columns.at(next++) = &column;
        }
    }
    return columns;
}

constexpr bool IsGridColumn(const StockColumnDescription& column) {
    return column.Grid.Index >= 0;
}

// The number of columns the grid shows.
inline constexpr int kStockColumnCount = static_cast<int>(CountStockColumns<IsGridColumn>());

// The description of each grid column, by its index.
inline constexpr std::array<const StockColumnDescription*, kStockColumnCount> kGridColumns = [] {
    std::array<const StockColumnDescription*, kStockColumnCount> columns{};
    for (const auto& column : kStockColumnDescriptions) {
        if (IsGridColumn(column)) {
            columns.at(static_cast<std::size_t>(column.Grid.Index)) = &column;
        }
    }
    return columns;
}();

// The grid's indexes and its declared positions each run from 0 without a gap: each is in
// range and none is taken twice, by as many rows as there are grid columns.
static_assert([] {
    std::array<bool, kStockColumnCount> indexes{};
    std::array<bool, kStockColumnCount> positions{};
    for (const auto& column : kStockColumnDescriptions) {
        if (!IsGridColumn(column)) {
            continue;
        }
        const int index = column.Grid.Index;
        const int position = column.Grid.DeclaredPosition;
        if (index >= kStockColumnCount || position < 0 || position >= kStockColumnCount ||
            indexes.at(static_cast<std::size_t>(index)) ||
            positions.at(static_cast<std::size_t>(position))) {
            return false;
        }
        indexes.at(static_cast<std::size_t>(index)) = true;
        positions.at(static_cast<std::size_t>(position)) = true;
    }
    return true;
}());

// The description of a grid column; null for an index outside the grid.
constexpr const StockColumnDescription* GridColumn(int column) {
    return column >= 0 && column < kStockColumnCount ? kGridColumns.at(column) : nullptr;
}
