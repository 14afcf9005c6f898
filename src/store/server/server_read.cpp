#include "store/server/server_binary_rows.h"
#include "store/server/server_rows.h"
#include "store/server/server_store.h"
#include "store/stock_table.h"
#include "store/store_wait.h"

#include <libpq-fe.h>

bool ServerStockStore::CopyRows(const std::string& condition, TOrmStockList& records) {
    std::string copy = "COPY (SELECT " + ReadColumnList() + " FROM " + TOrmStock::kTableName;
    if (!condition.empty()) {
        copy += " WHERE " + condition;
    }
    copy += " ORDER BY ID) TO STDOUT (FORMAT binary)";
    if (!Connected()) {
        return false;
    }
    // The server's bulk path: it sends the rows while the first are being read here, and each
    // is taken into its record as it comes, so the rows are never held twice.
    const StoreWait waiting;
    const Result started(PQexec(FConnection, copy.c_str()));
    if (!started || PQresultStatus(started.get()) != PGRES_COPY_OUT) {
        return Fail(started.get());
    }
    BinaryRowReader reader(records);
    char* piece = nullptr;
    int length = 0;
    while ((length = PQgetCopyData(FConnection, &piece, 0)) > 0) {
        reader.Read({piece, static_cast<std::size_t>(length)});
        PQfreemem(piece);
    }
    const Result ended(PQgetResult(FConnection));
    while (PGresult* after = PQgetResult(FConnection)) {
        PQclear(after);
    }
    if (!ended || PQresultStatus(ended.get()) != PGRES_COMMAND_OK) {
        return Fail(ended.get());
    }
    if (!reader.Complete()) {
        FLastError = "the server sent the rows in a form the store does not read";
        return false;
    }
    return true;
}
