#pragma once

#include "store/ustock_model.h"

#include <string>
#include <vector>

// Records whose texts hold everything the CSV layout has to carry: line breaks, quotes,
// semicolons, blanks at the ends, non-ASCII letters and a text longer than 255 bytes.
std::vector<TOrmStock> AwkwardRecords();

std::vector<const TOrmStock*> PointersTo(const std::vector<TOrmStock>& records);

// The text with every line break (CR LF, CR, LF) written as CR LF, as CSV files carry them.
std::string WithCrLfLineBreaks(const std::string& text);
