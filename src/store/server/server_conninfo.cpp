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

struct OptionsFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

} // namespace

std::string ServerConnectionStringFault(const std::string& connectionString) {
    char* parseError = nullptr;
    const std::unique_ptr<PQconninfoOption, OptionsFree> options(
        PQconninfoParse(connectionString.c_str(), &parseError));
    if (!options) {
        std::string reason = parseError ? parseError : "the connection string cannot be read";
        PQfreemem(parseError);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) {
            reason.pop_back();
        }
        return reason;
    }
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (std::strcmp(option->keyword, "password") == 0 && option->val != nullptr) {
            return kPasswordRefused;
        }
    }
    return {};
}
