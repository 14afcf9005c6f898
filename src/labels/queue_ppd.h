#pragma once

#include <QByteArray>
#include <vector>

// A print head's resolution in dots per inch: along the feed (the label's length) and across
// it (the tape's height). A mode such as "360x180dpi" names the dots across the tape first;
// 0 where the PPD names none.
struct PrintResolution {
    int Along = 0;
    int Across = 0;
};

// The resolution a queue's PPD names: its default resolution, or else the one its Foomatic
// driver renders at (as the tape printers' PPDs give it).
PrintResolution PpdResolution(const QByteArray& ppd);

// The lengths in points of the page sizes a PPD names (its PaperDimension entries).
std::vector<double> PpdPageLengths(const QByteArray& ppd);
