/*
 * Measures label text with Qt's font metrics against a one-pixel image whose resolution is fixed
 * in the constructor, so the font's size and its metrics both follow that resolution.
 */
#include "labels/text_measure.h"

#include "labels/page_units.h"

#include <QFontMetricsF>
#include <algorithm>

FontMetricsMeasurer::FontMetricsMeasurer() : FDevice(1, 1, QImage::Format_RGB32) {
    FDevice.setDotsPerMeterX(kPageDotsPerMeter);
    FDevice.setDotsPerMeterY(kPageDotsPerMeter);
}

double FontMetricsMeasurer::WidestLine(const QString& text, const LabelFont& font) const {
    const QFontMetricsF metrics(DeviceFont(font, FDevice.logicalDpiX()), &FDevice);
    double widest = 0;
    // Split by hand because horizontalAdvance measures a single run of text. "AB\nABCD" gives the
    // width of "ABCD", and an empty text gives one empty line and so 0.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

double FontMetricsMeasurer::LineHeight(const LabelFont& font) const {
    return QFontMetricsF(DeviceFont(font, FDevice.logicalDpiY()), &FDevice).height();
}
