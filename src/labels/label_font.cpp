#include "labels/label_font.h"

namespace {

constexpr double kPageDpi = 96.0;

} // namespace

QFont DeviceFont(const LabelFont& font, double deviceDpi) {
    // No family named (nothing chosen in the options) means the program's own font.
    QFont result = font.Family.isEmpty() ? QFont() : QFont(font.Family);
    result.setPointSizeF(font.PointSize * kPageDpi / deviceDpi);
    result.setBold(font.Bold);
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}
