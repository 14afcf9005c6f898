#include "store/server/server_states.h"
#include "store/server/server_store.h"

#include <cstring>
#include <libpq-fe.h>

namespace {} // namespace

bool ServerStockStore::BeginTransaction() {
    ClearError();
    if (!Execute("BEGIN")) {
        return false;
    }
    FInTransaction = true;
    return true;
}

bool ServerStockStore::CommitTransaction() {
    ClearError();
    const Result committed = Run("COMMIT", PGRES_COMMAND_OK);
    FInTransaction = false;
    if (!committed) {
        return false;
    }
    // A transaction in which a statement failed ends in a rollback, which COMMIT reports as
    // done but names as what it did.
    if (std::strcmp(PQcmdStatus(committed.get()), "COMMIT") != 0) {
        FLastError = "the transaction was undone, since a statement in it failed";
        FLastState = kTransactionFailed;
        return false;
    }
    return true;
}

bool ServerStockStore::RollbackTransaction() {
    ClearError();
    const bool lost = PQstatus(FConnection) != CONNECTION_OK;
    // With the connection gone the server has undone the transaction already.
    const bool undone = (lost && FInTransaction) || Execute("ROLLBACK");
    FInTransaction = false;
    return undone;
}

bool ServerStockStore::Savepoint(const std::string& name) {
    ClearError();
    return Execute("SAVEPOINT " + name);
}

bool ServerStockStore::ReleaseSavepoint(const std::string& name) {
    ClearError();
    return Execute("RELEASE SAVEPOINT " + name);
}

bool ServerStockStore::RollbackToSavepoint(const std::string& name) {
    ClearError();
    // Rolling back to a savepoint keeps it open; release it so the names do not pile up.
    return Execute("ROLLBACK TO SAVEPOINT " + name) && Execute("RELEASE SAVEPOINT " + name);
}
