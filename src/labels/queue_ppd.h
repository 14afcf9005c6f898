#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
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

// The lengths in points of the page sizes a PPD names (its PaperDimension entries), and of their
// printable areas (ImageableArea, top less bottom) where those are shorter: Ghostscript's CUPS
// device takes a page within a few points of a named size's printable area, at a width close to
// it, for that size and moves the picture by its margin.
std::vector<double> PpdPageLengths(const QByteArray& ppd);

// What a PPD says about custom page sizes: whether it offers them, and the longest, in points
// along the feed (the custom height's upper limit).
struct PpdCustomSizes {
    bool Offered = false;
    double LongestPoints = 0;
};
PpdCustomSizes PpdCustomPageSizes(const QByteArray& ppd);

// The longest label a PPD lets a job ask for, in millimetres: the smaller of its largest custom
// page height and its MaxMediaHeight; none when it names neither.
std::optional<double> PpdLongestLabelMm(const QByteArray& ppd);

// The band across a tape `tapePoints` wide that the head prints, in millimetres: the pins a
// P-touch driver sends per line (BytesPerLine) at `acrossDpi`, and the imageable area of the named
// page size of that width (as a LabelManager's PPD gives it); 0 when the PPD limits neither.
double PpdPrintedBandMm(const QByteArray& ppd, double tapePoints, int acrossDpi);

// The blank tape the driver feeds around each label, in millimetres: the named page size of
// that width is this much longer than its imageable area along the feed (a LabelManager's
// leader and trailer); 0 when the PPD names no such size.
double PpdBlankFeedMm(const QByteArray& ppd, double tapePoints);

// The margin at the start and end of every page that the device cannot print (HWMargins along
// the feed), in millimetres; the larger of the two.
double PpdFeedMarginMm(const QByteArray& ppd);
