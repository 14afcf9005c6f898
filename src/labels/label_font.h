#pragma once

#include "labels/label_content.h"

#include <QFont>
#include <QString>
#include <QStringList>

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

// The installed font families, sorted, each once: a family that several foundries provide is
// one name, without the foundry. Needs a QGuiApplication.
QStringList LabelFontFamilies();

// The family labels start from: "Arial" where it is installed, else the family the system
// draws for "Arial" (Liberation Sans on Debian, which has Arial's widths). Needs a
// QGuiApplication.
QString DefaultLabelFontFamily();

// The label options with both fonts set to the default family.
LabelOptions DefaultLabelOptions();
