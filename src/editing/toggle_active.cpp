/*
 * Flips one record's active flag by handing the update both the expected old state and the changed
 * copy. With a matching shown record the expected state is the list's, so a row changed since then
 * is refused rather than flipped.
 */
#include "editing/toggle_active.h"

#include "dialogs/dialog_runner.h"
#include "dialogs/modal_result.h"
#include "editing/record_to_act_on.h"
#include "store/uData.h"

namespace {

const char* const kToggleNotFound = "Error 105 - Record not found - Aborting";
const char* const kToggleNotRead = "Error 105 - Record not read - Aborting";
const char* const kToggleNotUpdated = "Error 106 - Record not updated - Aborting";

} // namespace

int ToggleActive(DialogRunner& runner, QWidget* parent, TDataMan& dataMan, std::int64_t id,
                 const TOrmStock* shown) {
    int found = mrNone;
    const auto stock =
        RecordToActOn(runner, parent, dataMan, id, {kToggleNotFound, kToggleNotRead}, found);
    // RecordToActOn has already shown any message, so its result is just passed on.
    if (!stock) {
        return found;
    }
    // The flag switches only on the record as the list showed it, else as it was just read.
    const TOrmStock asRead = shown != nullptr && shown->ID == id ? *shown : *stock;
    TOrmStock toggled = asRead;
    toggled.IsActive = !toggled.IsActive;
    if (!dataMan.UpdateRecordAsRead(asRead, toggled)) {
        runner.ShowMessage(parent, WithReason(dataMan, kToggleNotUpdated, id));
        return mrAbort;
    }
    return mrOk;
}
