#pragma once

#include <string_view>

// Whether `text` holds `part` byte for byte; every text holds an empty part.
//
// Made for many short texts searched for one short part, as the list filter does: where the
// processor compares sixteen bytes at once, each step tests sixteen places for the part's first
// and last byte together and compares the bytes between only where both match, so a part
// whose first byte is common in the texts costs no more than one whose first byte is rare.
bool ContainsBytes(std::string_view text, std::string_view part);
