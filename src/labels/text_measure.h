#pragma once

#include "labels/label_font.h"

#include <QImage>
#include <QString>

// Measures texts for the label layout, in pixels at 96 dpi; tests put in known widths.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The width of the widest line of `text` in `font`; 0 for an empty text.
    virtual double WidestLine(const QString& text, const LabelFont& font) const = 0;
};

// Measures with the installed fonts at 96 dpi. Needs a QGuiApplication.
class FontMetricsMeasurer : public TextMeasurer {
public:
    FontMetricsMeasurer();
    double WidestLine(const QString& text, const LabelFont& font) const override;
    // The height of one line of text in `font`, in pixels at 96 dpi.
    double LineHeight(const LabelFont& font) const;

private:
    // A 96-dpi device, so the metrics do not depend on the screen.
    QImage FDevice;
};
