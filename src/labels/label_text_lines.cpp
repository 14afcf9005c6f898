#include "labels/label_text_lines.h"

#include "labels/code39.h"

std::array<QString, 2> LabelTextLines(const LabelContent& content) {
    QString first = content.MaterialNo;
    if (BuildCode39(content.SerialNo, content.Options.WideBarRatio).Characters !=
        content.SerialNo) {
        first += (first.isEmpty() ? QString() : QStringLiteral(" · ")) + content.SerialNo;
    }
    return {first, content.LocalDescr};
}
