/*
 * Gives tests direct SQL access through libpq and reports problems as gtest failures instead of
 * exceptions. Exec, Column and, through it, Value send their statement through Run, whose result
 * frees itself. A failed connection is recorded once, and the object stays usable in that later
 * statements simply fail as well.
 */
#include "support/pg_probe.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

namespace {

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

Result Run(PGconn* connection, const std::string& sql, const std::vector<std::string>& values) {
    // PQexec accepts several statements separated by semicolons, PQexecParams just one, so text
    // without values takes the first way.
    if (values.empty()) {
        return Result(PQexec(connection, sql.c_str()));
    }
    std::vector<const char*> pointers;
    for (const auto& value : values) {
        pointers.push_back(value.c_str());
    }
    // Without parameter types the server infers them from the statement; the final 0 asks for
    // results as text.
    return Result(PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0));
}

} // namespace

PgProbe::PgProbe(const std::string& connectionString)
    : FConnection(PQconnectdb(connectionString.c_str())) {
    EXPECT_EQ(PQstatus(FConnection), CONNECTION_OK) << PQerrorMessage(FConnection);
    PQsetNoticeProcessor(
        FConnection, [](void*, const char*) {}, nullptr);
}

PgProbe::~PgProbe() {
    PQfinish(FConnection);
}

void PgProbe::Exec(const std::string& sql, const std::vector<std::string>& values) {
    const Result result = Run(FConnection, sql, values);
    const auto status = PQresultStatus(result.get());
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        << sql << ": " << PQerrorMessage(FConnection);
}

std::vector<std::string> PgProbe::Column(const std::string& sql,
                                         const std::vector<std::string>& values) {
    const Result result = Run(FConnection, sql, values);
    std::vector<std::string> column;
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        ADD_FAILURE() << sql << ": " << PQerrorMessage(FConnection);
        return column;
    }
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        // PQgetvalue returns an empty string for a null, so only PQgetisnull can tell the two
        // apart.
        column.push_back(PQgetisnull(result.get(), row, 0) ? "NULL"
                                                           : PQgetvalue(result.get(), row, 0));
    }
    return column;
}

std::string PgProbe::Value(const std::string& sql, const std::vector<std::string>& values) {
    const auto column = Column(sql, values);
    // No row and an empty first value both give an empty string; use Column where the difference
    // matters.
    return column.empty() ? std::string() : column.front();
}
