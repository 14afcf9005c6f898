#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "csv/csv_reader.h"
#include "dialogs/modal_result.h"
#include "editing/ustock_crud.h"
#include "list/cell_text.h"
#include "list/stock_columns.h"
#include "store/stock_column_description.h"
#include "store/uData.h"
#include "support/find_widget.h"
#include "support/scripted_dialog_runner.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <numeric>
#include <optional>

// Each row of the column description, taken through the store, the grid, the CSV export and
// import, and the edit dialog: the value a record holds in that column comes back where the
// row says it goes, and stays out where it says it does not.

// A row shows in the test's messages by its column's name.
void PrintTo(const StockColumnDescription* column, std::ostream* out) {
    *out << column->Name;
}

namespace {

using Column = const StockColumnDescription*;

std::vector<Column> AllColumns() {
    std::vector<Column> columns;
    for (const auto& column : kStockColumnDescriptions) {
        columns.push_back(&column);
    }
    return columns;
}

// The columns the grid shows.
std::vector<Column> GridColumns() {
    std::vector<Column> columns = AllColumns();
    std::erase_if(columns, [](Column column) { return column->Grid.Index < 0; });
    return columns;
}

// The value of the column in a record, as text: what the test compares.
std::string ValueOf(const TOrmStock& record, const StockColumnDescription& column) {
    switch (column.Value) {
    case StockValue::ID:
        return std::to_string(record.ID);
    case StockValue::Text:
        return std::string(record.Text(column.Text));
    case StockValue::Flag:
        return record.*column.Flag ? "true" : "false";
    case StockValue::Quantity:
        return std::to_string(record.Quantity);
    }
    return {};
}

// A record whose every column holds a value of its own: each text names its column, the flags
// differ from a new record's, the quantity has four decimals.
TOrmStock DistinctRecord() {
    TOrmStock record;
    for (const auto& column : kStockColumnDescriptions) {
        if (column.Value == StockValue::Text) {
            (record.*column.SetText)("v-" + std::string(column.Name));
        }
    }
    // Set last, so it is not the one technology and module make.
    record.SetLocalDescr("v-LocalDescr");
    record.IsActive = false;
    record.PrintFlag = false;
    record.Quantity = 12345;
    return record;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ColumnDescriptionTest : public ::testing::TestWithParam<Column> {
protected:
    ColumnDescriptionTest() : Inside(Dir.Path()), Store(Dir.File("stock.db")) {
        // Two items before it, so the record's ID is not the one an import into an empty
        // store gives.
        for (int i = 0; i < 2; ++i) {
            TOrmStock other;
            Store.AddRecord(other);
        }
        TOrmStock record = DistinctRecord();
        Id = Store.AddRecord(record);
        Record = Store.RetrieveRecord(Id);
    }

    const StockColumnDescription& TheColumn() const { return *GetParam(); }

    TempDir Dir;
    WorkingDirectory Inside;
    TDataMan Store;
    std::int64_t Id = 0;
    TOrmStock Record;
    ScriptedDialogRunner Runner;
};

TEST_P(ColumnDescriptionTest, TheStoreKeepsTheValue) {
    TOrmStock expected = DistinctRecord();
    expected.ID = Id;
    EXPECT_EQ(ValueOf(Record, TheColumn()), ValueOf(expected, TheColumn()));
}

// The grid's columns, each once.
class GridColumnTest : public ColumnDescriptionTest {};

TEST(GridColumns, EachOfTheGridsColumnsIsOneColumnOfTheDescription) {
    std::vector<int> indexes;
    for (const Column column : GridColumns()) {
        indexes.push_back(column->Grid.Index);
    }
    std::sort(indexes.begin(), indexes.end());
    std::vector<int> expected(kStockColumnCount);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(indexes, expected);
}

TEST_P(GridColumnTest, TheGridShowsTheValueUnderItsCaption) {
    const int index = TheColumn().Grid.Index;
    EXPECT_STREQ(StockColumnCaption(index), TheColumn().Grid.Caption);
    const std::string cell = CellText(Record, index, ".");
    switch (TheColumn().Value) {
    case StockValue::ID:
    case StockValue::Text:
        EXPECT_EQ(cell, ValueOf(Record, TheColumn()));
        break;
    case StockValue::Flag:
        EXPECT_EQ(cell, Record.*TheColumn().Flag ? "Y" : "N");
        break;
    case StockValue::Quantity:
        EXPECT_EQ(cell, "1.2345");
        break;
    }
}

TEST_P(ColumnDescriptionTest, ExportWritesItAndImportReadsItBackOnlyWhenImported) {
    const std::string path = Dir.File("out.csv");
    ASSERT_TRUE(ExportStockCsv({&Record}, '.', path).Written);
    const std::string bytes = ReadFile(path);
    CsvRowReader reader(bytes);
    CsvRow header;
    CsvRow row;
    ASSERT_TRUE(reader.ReadRow(header));
    ASSERT_TRUE(reader.ReadRow(row));
    std::optional<std::size_t> position;
    for (std::size_t cell = 0; cell < header.CellCount(); ++cell) {
        if (!TheColumn().CsvName.empty() && header.Cell(cell) == TheColumn().CsvName) {
            EXPECT_FALSE(position) << "the column is named twice";
            position = cell;
        }
    }
    // A column the file does not hold cannot be read from it.
    if (TheColumn().CsvName.empty()) {
        EXPECT_FALSE(TheColumn().Imported);
        return;
    }
    ASSERT_TRUE(position) << "no column " << TheColumn().CsvName;
    const std::string exported(row.Cell(*position));
    EXPECT_EQ(exported, TheColumn().Value == StockValue::Quantity ? std::string("1.2345")
                                                                  : ValueOf(Record, TheColumn()));

    TDataMan imported(Dir.File("imported.db"));
    std::vector<std::string> messages;
    const CsvImportResult result =
        ImportStockCsv(imported, path, nullptr,
                       [&messages](const std::string& text) { messages.push_back(text); });
    ASSERT_EQ(result.Added, 1) << (messages.empty() ? std::string() : messages.front());
    const TOrmStock back = imported.RetrieveRecords()->front();
    if (TheColumn().Imported) {
        EXPECT_EQ(ValueOf(back, TheColumn()), ValueOf(Record, TheColumn()));
    } else {
        EXPECT_NE(ValueOf(back, TheColumn()), ValueOf(Record, TheColumn()));
    }
}

// The control the dialog shows for a column, found by its name and class.
QWidget* ControlOf(QDialog& dialog, const StockColumnDescription& column) {
    const std::string name(column.Name);
    switch (column.Dialog.Control) {
    case EditControl::Line:
        return Find<QLineEdit>(dialog, ("lbledt_" + name).c_str());
    case EditControl::Lookup:
        return Find<QComboBox>(dialog, ("cbobx_" + name).c_str());
    case EditControl::Memo:
        return Find<QPlainTextEdit>(dialog, ("mmo_" + name).c_str());
    case EditControl::Quantity:
        return Find<QLineEdit>(dialog, ("jfedt_" + name).c_str());
    case EditControl::Check:
        return Find<QCheckBox>(dialog, ("chbx_" + name).c_str());
    case EditControl::None:
        break;
    }
    return nullptr;
}

// Shows what the control holds, and replaces it with the new value the test expects stored.
QString ShownAndRetyped(QWidget* control) {
    QString shown;
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        shown = line->text();
        line->setText(line->objectName().startsWith("jfedt_") ? "2" : "w-" + shown);
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
        shown = box->currentText();
        box->setEditText("w-" + shown);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        shown = memo->toPlainText();
        memo->setPlainText("w-" + shown);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        shown = check->isChecked() ? "true" : "false";
        check->setChecked(!check->isChecked());
    }
    return shown;
}

TEST_P(ColumnDescriptionTest, TheDialogShowsTheValueAndStoresWhatIsTyped) {
    const StockColumnDescription& column = TheColumn();
    std::optional<QString> shown;
    bool controlNamed = false;
    Runner.AnswerAndClick(
        [&](QDialog& dialog) {
            for (const char* prefix : {"lbledt_", "cbobx_", "mmo_", "jfedt_", "chbx_"}) {
                controlNamed =
                    controlNamed ||
                    dialog.findChild<QWidget*>(prefix + QString::fromUtf8(column.Name)) != nullptr;
            }
            if (column.Dialog.Control != EditControl::None) {
                if (QWidget* control = ControlOf(dialog, column)) {
                    shown = ShownAndRetyped(control);
                }
            }
        },
        "sbtn_Ok");
    ASSERT_EQ(TStock_CRUD::Edit(Runner, nullptr, Store, Id), mrOk);
    const TOrmStock stored = Store.RetrieveRecord(Id);
    if (column.Dialog.Control == EditControl::None) {
        EXPECT_FALSE(controlNamed);
        EXPECT_EQ(ValueOf(stored, column), ValueOf(Record, column)) << "or a value it is made of";
        return;
    }
    ASSERT_TRUE(shown);
    switch (column.Value) {
    case StockValue::Text:
        EXPECT_EQ(shown->toStdString(), ValueOf(Record, column));
        EXPECT_EQ(ValueOf(stored, column), "w-" + ValueOf(Record, column));
        break;
    case StockValue::Flag:
        EXPECT_EQ(shown->toStdString(), ValueOf(Record, column));
        EXPECT_NE(stored.*column.Flag, Record.*column.Flag);
        break;
    case StockValue::Quantity:
        EXPECT_EQ(*shown, "1.2345");
        EXPECT_EQ(stored.Quantity, 20000);
        break;
    case StockValue::ID:
        ADD_FAILURE() << "the key is not edited";
        break;
    }
}

std::string NameOf(const ::testing::TestParamInfo<Column>& info) {
    return std::string(info.param->Name);
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnDescriptionTest, ::testing::ValuesIn(AllColumns()), NameOf);
INSTANTIATE_TEST_SUITE_P(Columns, GridColumnTest, ::testing::ValuesIn(GridColumns()), NameOf);

} // namespace
