#pragma once

#include "store/ustock_model.h"

#include <cstdint>

class DialogRunner;
class QWidget;
class TDataMan;

// Switches the active flag of the item `id`, without a dialog. Ignore for ID 0, Abort when the
// record is missing, cannot be read, holds something else than `shown` (what the list showed
// of it, when given) or the store refused, else OK. A failure is told of through the runner.
int ToggleActive(DialogRunner& runner, QWidget* parent, TDataMan& dataMan, std::int64_t id,
                 const TOrmStock* shown = nullptr);
