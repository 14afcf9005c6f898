/*
 * Turns libpq results into records and plain messages. Field hands out a view into the result's
 * own memory, good only until the result is cleared, and AppendRecords parses numbers and flags
 * from such views and gathers the texts to store them together.
 */
#include "store/server/server_rows.h"

#include "store/server/server_values.h"
#include "store/stock_table.h"

std::string_view Field(const PGresult* result, int row, int column) {
    return {PQgetvalue(result, row, column),
            static_cast<std::size_t>(PQgetlength(result, row, column))};
}

void AppendRecords(const PGresult* result, TOrmStockList& records) {
    const int rows = PQntuples(result);
    for (int row = 0; row < rows; ++row) {
        TOrmStock& record = records.emplace_back();
        record.ID = IntegerFromText(Field(result, row, 0));
        // The texts are read in place and copied once, into the record's block; the stored
        // local description stands, whatever technology and module say.
        TOrmStock::TextViews texts;
        // Field 0 of the row is the ID, so ReadIndex gives each stored column's place in the
        // result.
        for (const auto& column : kStockTableColumns) {
            const std::string_view field = Field(result, row, ReadIndex(column));
            switch (column.Kind) {
            case ColumnKind::Text:
                texts[column.Text] = field;
                break;
            case ColumnKind::Flag:
                record.*column.Flag = IntegerFromText(field) != 0;
                break;
            case ColumnKind::Quantity:
                record.Quantity = QuantityFromText(field);
                break;
            }
        }
        // Assigned once per row, after the loop has filled the views and while the result still
        // holds their bytes.
        record.AssignTexts(texts);
    }
}

std::string TrimmedMessage(std::string message) {
    // Only the end is trimmed: line feeds inside a message of several lines stay.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}
