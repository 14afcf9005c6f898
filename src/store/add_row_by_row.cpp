/*
 * Sets a savepoint before each insert, releases it when the row gets an ID and otherwise rolls
 * back to it.
 */
#include "store/add_row_by_row.h"

#include "store/stock_store.h"

namespace {

constexpr const char* kRowSavepoint = "stock_row";

} // namespace

bool AddRowByRow(StockStore& store, std::span<TOrmStock> records,
                 std::vector<std::string>& refusals) {
    for (TOrmStock& record : records) {
        if (!store.Savepoint(kRowSavepoint)) {
            return false;
        }
        record.ID = store.AddRecord(record);
        if (record.ID != 0) {
            if (!store.ReleaseSavepoint(kRowSavepoint)) {
                return false;
            }
            continue;
        }
        // Checked before the reason is recorded: a store-wide failure adds nothing to `refusals`,
        // and the rows after it are left untouched.
        if (store.LastFailureIsStoreWide()) {
            return false;
        }
        refusals.push_back(store.LastError());
        if (!store.RollbackToSavepoint(kRowSavepoint)) {
            return false;
        }
    }
    return true;
}
