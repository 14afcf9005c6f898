#pragma once

#include <QFont>
#include <QString>

// The font of a label object as the layout sets it: family, size in points, bold or regular.
struct LabelFont {
    QString Family;
    double PointSize = 0;
    bool Bold = false;

    bool operator==(const LabelFont&) const = default;
};

// The font to paint or measure with on a device of `deviceDpi` dots per inch, sized so that
// its glyphs measure the same in 96-dpi page pixels on every device. Hinting is off, so text
// keeps one layout at every resolution.
QFont DeviceFont(const LabelFont& font, double deviceDpi);
