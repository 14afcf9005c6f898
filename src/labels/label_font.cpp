#include "labels/label_font.h"

#include "labels/page_units.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>

namespace {

const QString kPreferredFamily = QStringLiteral("Arial");

} // namespace

QFont DeviceFont(const LabelFont& font, double deviceDpi) {
    // No family named (nothing chosen in the options) means the program's own font.
    QFont result = font.Family.isEmpty() ? QFont() : QFont(font.Family);
    result.setPointSizeF(font.PointSize * kPageDpi / deviceDpi);
    result.setBold(font.Bold);
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

QStringList LabelFontFamilies() {
    // Qt names a family that more than one foundry provides as "C059 [urw]", "C059 [UKWN]".
    static const QRegularExpression foundry(QStringLiteral(R"( \[[^\]]*\]$)"));
    QStringList families;
    for (QString family : QFontDatabase::families()) {
        families << family.remove(foundry);
    }
    families.sort(Qt::CaseInsensitive);
    families.removeDuplicates();
    return families;
}

QString DefaultLabelFontFamily() {
    if (QFontDatabase::families().contains(kPreferredFamily)) {
        return kPreferredFamily;
    }
    return QFontInfo(QFont(kPreferredFamily)).family();
}

LabelOptions DefaultLabelOptions() {
    LabelOptions options;
    options.TextFontName = DefaultLabelFontFamily();
    options.BarcodeFontName = options.TextFontName;
    return options;
}
