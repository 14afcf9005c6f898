/*
 * Fetches the record an entry works on and words the message when that or a later store call
 * fails. The reason is taken from what the data manager holds about its last call, so WithReason
 * belongs directly after the failed call.
 */
#include "editing/record_to_act_on.h"

#include "dialogs/dialog_runner.h"
#include "dialogs/modal_result.h"
#include "store/uData.h"

namespace {

const char* const kChangedMeanwhile = "The item was changed by someone else since it was opened.";

QString FailureReason(TDataMan& dataMan, std::int64_t id) {
    if (dataMan.LastFailureIsConflict()) {
        return ChangedMeanwhileText(dataMan, id);
    }
    return QString::fromStdString(dataMan.LastError());
}

} // namespace

QString ChangedMeanwhileText(TDataMan& dataMan, std::int64_t id) {
    QString text = QString::fromUtf8(kChangedMeanwhile);
    const std::string stamp = dataMan.ChangeStamp(id);
    if (!stamp.empty()) {
        // Drops the full stop so that the stamp in brackets stands before it.
        text.chop(1);
        text += QStringLiteral(" (") + QString::fromStdString(stamp) + QStringLiteral(").");
    }
    return text;
}

QString WithReason(TDataMan& dataMan, const char* message, std::int64_t id) {
    const QString reason = FailureReason(dataMan, id);
    return reason.isEmpty() ? QString::fromUtf8(message)
                            : QString::fromUtf8(message) + QLatin1Char('\n') + reason;
}

std::unique_ptr<TOrmStock> RecordToActOn(DialogRunner& runner, QWidget* parent, TDataMan& dataMan,
                                         std::int64_t id, const NotHad& messages, int& result) {
    // The result is written only where null is returned; with a record, the caller's value stays
    // as it was.
    if (id == 0) {
        result = mrIgnore;
        return nullptr;
    }
    auto stock = std::make_unique<TOrmStock>(dataMan.RetrieveRecord(id));
    // ID 0 stands for both a missing row and a failed read; an empty LastError tells that the row
    // is missing.
    if (stock->ID == 0) {
        runner.ShowMessage(parent, dataMan.LastError().empty()
                                       ? QString::fromUtf8(messages.NotFound)
                                       : WithReason(dataMan, messages.NotRead));
        result = mrAbort;
        return nullptr;
    }
    return stock;
}
