#pragma once

#include "labels/text_measure.h"

#include <QHash>

// Gives the widths a test sets for given texts, 0 for every other text, whatever the font.
class FixedWidthMeasurer : public TextMeasurer {
public:
    double WidestLine(const QString& text, const LabelFont&) const override {
        return Widths.value(text, 0.0);
    }

    QHash<QString, double> Widths;
};
