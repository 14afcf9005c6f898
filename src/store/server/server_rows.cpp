#include "store/server/server_rows.h"

#include "store/server/server_values.h"

std::string_view Field(const PGresult* result, int row, int column) {
    return {PQgetvalue(result, row, column),
            static_cast<std::size_t>(PQgetlength(result, row, column))};
}

void AppendRecords(const PGresult* result, TOrmStockList& records) {
    const int rows = PQntuples(result);
    for (int row = 0; row < rows; ++row) {
        const auto field = [&](int column) { return Field(result, row, column); };
        TOrmStock& record = records.emplace_back();
        record.ID = IntegerFromText(field(0));
        record.SetItemTexts({.SerialNo = field(1),
                             .MaterialNo = field(2),
                             .Technology = field(3),
                             .Module = field(4),
                             .DOPDescr = field(6),
                             .Notes = field(7)});
        // The stored local description stands, whatever technology and module say.
        record.SetLocalDescr(field(5));
        record.IsActive = IntegerFromText(field(8)) != 0;
        record.PrintFlag = IntegerFromText(field(9)) != 0;
        record.Quantity = QuantityFromText(field(10));
    }
}
