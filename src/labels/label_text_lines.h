#pragma once

#include "labels/label_content.h"

#include <QString>
#include <array>

// The two text lines of a label: the material number and the local description. Where the
// bars hold other characters than the serial number as stored (lower-case letters as capitals,
// characters Code 39 cannot encode left out), the first line adds the serial number as stored,
// "MAT-1 · sn-7", so that it stays readable on the label.
std::array<QString, 2> LabelTextLines(const LabelContent& content);
