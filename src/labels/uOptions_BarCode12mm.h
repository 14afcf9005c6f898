#pragma once

#include "labels/barcode_options_dialog.h"

// The label options dialog for 12 mm tape, as the design names it.
using TOptions_BarCode12mm = TapeOptionsDialog<LabelTape::Tape12mm>;
