#pragma once

#include "store/ustock_model.h"

#include <QString>
#include <cstdint>
#include <memory>

class DialogRunner;
class QWidget;
class TDataMan;

// The messages of an entry whose record cannot be had.
struct NotHad {
    const char* NotFound;
    const char* NotRead;
};

// A message followed by the reason the data manager's last call failed on the item `id`, when
// it gave one: the change of someone else (named where the store keeps who), or the store's
// own reason. 0 for a call on no item.
QString WithReason(TDataMan& dataMan, const char* message, std::int64_t id = 0);

// The line that tells of a change of the item `id` by someone else, naming them where the
// store keeps who.
QString ChangedMeanwhileText(TDataMan& dataMan, std::int64_t id);

// Reads the record an entry acts on. Null, with the entry's result in `result`, for ID 0
// (Ignore: nothing selected) and for a record that is not there or cannot be read (the
// message, then Abort): "not found" only when the store read that no row has the ID.
std::unique_ptr<TOrmStock> RecordToActOn(DialogRunner& runner, QWidget* parent, TDataMan& dataMan,
                                         std::int64_t id, const NotHad& messages, int& result);
