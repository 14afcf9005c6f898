#pragma once

#include <string>
#include <vector>

struct pg_conn;

// A second, plain connection to the test server, for looking at what the store wrote and for
// changing the database behind its back. Values go in as bound parameters.
class PgProbe {
public:
    explicit PgProbe(const std::string& connectionString);
    ~PgProbe();
    PgProbe(const PgProbe&) = delete;
    PgProbe& operator=(const PgProbe&) = delete;

    // Runs one statement (or several, when there are no values); fails the test when it fails.
    void Exec(const std::string& sql, const std::vector<std::string>& values = {});
    // The first column of every row of the query, as text ("NULL" for a null).
    std::vector<std::string> Column(const std::string& sql,
                                    const std::vector<std::string>& values = {});
    std::string Value(const std::string& sql, const std::vector<std::string>& values = {});

private:
    pg_conn* FConnection = nullptr;
};
