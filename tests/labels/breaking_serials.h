#pragma once

// Serial numbers whose texts are narrow or wide beside their bars, with real fonts; "Ä-100"
// holds a character the barcode leaves out.
inline constexpr const char* kBreakingSerials[] = {
    "I", "IIIIIIIIIIIIIIIIIIIIIIIIIIIIII", "I-II-III", "1", "WWWWWWWWWW", "MMM-000", "Ä-100",
};
