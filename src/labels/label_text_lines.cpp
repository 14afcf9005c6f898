/*
 * Makes a label's two text lines, adding the serial number to the first only when the bars hold
 * something different.
 */
#include "labels/label_text_lines.h"

#include "common/code39_characters.h"

std::array<QString, 2> LabelTextLines(const LabelContent& content) {
    QString first = content.MaterialNo;
    // What the bars hold, without building them.
    const std::string encoded = Code39ScannedText(content.SerialNo.toStdString());
    if (QString::fromStdString(encoded) != content.SerialNo) {
        first += (first.isEmpty() ? QString() : QStringLiteral(" · ")) + content.SerialNo;
    }
    return {first, content.LocalDescr};
}
