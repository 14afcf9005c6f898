#include "store/server/server_binary_rows.h"
#include "store/server/server_parameters.h"
#include "store/server/server_rows.h"
#include "store/server/server_store.h"
#include "store/server/server_values.h"
#include "store/stock_table.h"
#include "store/store_wait.h"

#include <libpq-fe.h>

namespace {

// The setting that holds the filter's n-th value for the rest of the transaction is this name
// and n.
constexpr const char* kFilterValueSetting = "stock.filter_value_";

std::string FilterValueSetting(int mark) {
    return kFilterValueSetting + std::to_string(mark);
}

} // namespace

bool ServerStockStore::KeepFilterValues(const std::string& query,
                                        const ServerParameters& parameters,
                                        std::vector<std::string>& types) {
    if (!Connected()) {
        return false;
    }
    // The types the server gives the query's marks, so each value is read back as the type it
    // would have had as a bound parameter.
    std::string typeList;
    {
        const StoreWait waiting;
        const Result prepared(PQprepare(FConnection, "", query.c_str(), 0, nullptr));
        if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
            return Fail(prepared.get());
        }
        const Result described(PQdescribePrepared(FConnection, ""));
        if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
            return Fail(described.get());
        }
        const int marks = PQnparams(described.get());
        if (marks != parameters.Count()) {
            FLastError = "the filter has " + std::to_string(marks) + " marks for " +
                         std::to_string(parameters.Count()) + " values";
            return false;
        }
        for (int mark = 0; mark < marks; ++mark) {
            typeList +=
                (mark == 0 ? "{" : ",") + std::to_string(PQparamtype(described.get(), mark));
        }
        typeList += "}";
    }
    ServerParameters typeIds;
    typeIds.Written(typeList);
    const Result named = Run("SELECT format_type(type, NULL) FROM unnest($1::oid[]) WITH "
                             "ORDINALITY AS mark(type, n) ORDER BY n",
                             typeIds, PGRES_TUPLES_OK);
    if (!named) {
        return false;
    }
    for (int row = 0; row < PQntuples(named.get()); ++row) {
        types.emplace_back(Field(named.get(), row, 0));
    }
    // One row for each value, so any number of them fits in the statement.
    std::string values;
    for (int mark = 1; mark <= parameters.Count(); ++mark) {
        values += (mark == 1 ? "$" : ", $") + std::to_string(mark);
    }
    const std::string keep = std::string("SELECT set_config('") + kFilterValueSetting +
                             "' || n, value, true) FROM unnest(ARRAY[" + values +
                             "]::text[]) WITH ORDINALITY AS kept(value, n)";
    return Run(keep, parameters, PGRES_TUPLES_OK) != nullptr;
}

bool ServerStockStore::ReadRows(const std::string& where, const ServerParameters& parameters,
                                TOrmStockList& records) {
    const std::string select = "SELECT " + ReadColumnList() + " FROM " + TOrmStock::kTableName;
    const std::string order = " ORDER BY ID";
    // COPY takes no bound parameters: the values are kept in settings of the transaction and
    // read back there as the types their marks have, each once for the statement (a subquery)
    // rather than once for every row.
    std::vector<std::string> types;
    if (!where.empty() && parameters.Count() > 0 &&
        !KeepFilterValues(select + " WHERE " + NumberedPlaceholders(where) + order, parameters,
                          types)) {
        return false;
    }
    std::string copy = "COPY (" + select;
    if (!where.empty()) {
        copy += " WHERE " + MarkedPlaceholders(where, [&types](int mark) {
                    return static_cast<std::size_t>(mark) <= types.size()
                               ? "(SELECT CAST(current_setting('" + FilterValueSetting(mark) +
                                     "') AS " + types[static_cast<std::size_t>(mark - 1)] + "))"
                               : "$" + std::to_string(mark);
                });
    }
    copy += order + ") TO STDOUT (FORMAT binary)";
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
