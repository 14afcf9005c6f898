#pragma once

#include "store/ustock_model.h"

#include <string_view>
#include <vector>

// Whether `scanned` names the serial number: the stored text itself, or what a scanner reads
// from the label printed for it (capitals, the characters Code 39 leaves out dropped).
bool SerialMatches(std::string_view serialNo, std::string_view scanned);

// The records whose serial number `scanned` names, in the list's order. An empty scan names
// none.
std::vector<const TOrmStock*> MatchSerial(const TOrmStockList& records, std::string_view scanned);
