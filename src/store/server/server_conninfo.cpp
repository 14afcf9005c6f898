#include "store/server/server_conninfo.h"

#include <cstring>
#include <libpq-fe.h>
#include <memory>

namespace {

constexpr const char* kPasswordRefused =
    "The server's connection string holds a password. Put the password in libpq's password "
    "file ~/.pgpass (or the file PGPASSFILE names) and, if you like, the connection settings in "
    "the service file pg_service.conf (then Server=service=NAME), never in the connection "
    "string.";

constexpr const char* kNotAConnectionString = "the server setting is not a valid connection string";

struct OptionsFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

} // namespace

std::string ServerConnectionStringFault(const std::string& connectionString) {
    char* parseError = nullptr;
    const std::unique_ptr<PQconninfoOption, OptionsFree> options(
        PQconninfoParse(connectionString.c_str(), &parseError));
    if (!options) {
        // libpq's reason repeats the string, or the part of it it stopped at, which may be
        // (part of) a password: none of it is passed on.
        PQfreemem(parseError);
        return kNotAConnectionString;
    }
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (std::strcmp(option->keyword, "password") == 0 && option->val != nullptr) {
            return kPasswordRefused;
        }
    }
    return {};
}
