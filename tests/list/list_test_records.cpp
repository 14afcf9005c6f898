/*
 * Builds stock records from the few fields a test names, and reads a model's visible rows back as
 * IDs.
 */
#include "list_test_records.h"

TOrmStock MakeStock(const RecordFields& fields) {
    TOrmStock record;
    record.ID = fields.ID;
    record.SetSerialNo(fields.SerialNo);
    record.SetMaterialNo(fields.MaterialNo);
    record.SetTechnology(fields.Technology);
    record.SetNotes(fields.Notes);
    record.IsActive = fields.IsActive;
    record.Quantity = fields.Quantity;
    return record;
}

TOrmStockList MakeStockList(const std::vector<RecordFields>& rows) {
    TOrmStockList records;
    for (const auto& fields : rows) {
        records.push_back(MakeStock(fields));
    }
    return records;
}

std::vector<std::int64_t> VisibleIds(const StockListModel& model) {
    std::vector<std::int64_t> ids;
    for (int row = 0; row < model.VisibleCount(); ++row) {
        // GetNodeRecord gives null past the visible rows, so the loop has to end at VisibleCount.
        ids.push_back(model.GetNodeRecord(row)->ID);
    }
    return ids;
}
