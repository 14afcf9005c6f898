#pragma once

#include "labels/barcode_options_dialog.h"

// The label options dialog for 9 mm tape, as the design names it.
using TOptions_BarCode9mm = TapeOptionsDialog<LabelTape::Tape9mm>;
