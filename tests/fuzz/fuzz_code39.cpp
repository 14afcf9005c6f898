// Feeds an arbitrary wide-bar ratio (the first eight bytes, any bit pattern) and text (the
// rest, as UTF-8) to the Code 39 encoder and checks the symbol: only Code 39 characters kept,
// in order, lower-case letters as capitals and no "*" inside; every other character named as
// left out, in order; the width formula; five bars and four spaces per character, three of them
// wide, one narrow space between characters; every bar inside the symbol's width. What the
// symbol holds is what a scan of it finds the text's item by.

#include "common/code39_characters.h"
#include "labels/code39.h"
#include "store/serial_match.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// What may stand between the start and stop characters.
const QString kCode39Characters = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%");

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The characters the symbol encodes, and those it leaves out.
std::pair<QString, QString> KeptAndLost(const QString& text) {
    QString kept;
    QString lost;
    for (const QChar character : text) {
        const bool lower = character >= QLatin1Char('a') && character <= QLatin1Char('z');
        const QChar encoded = lower ? QChar(character.unicode() - 'a' + 'A') : character;
        if (kCode39Characters.contains(encoded)) {
            kept += encoded;
        } else {
            lost += character;
        }
    }
    return {kept, lost};
}

// The elements of the character starting at bar `first`: its five bars, the four spaces
// between them, and the count of wide ones among the nine.
int WideElements(const std::vector<Code39Bar>& bars, std::size_t first, int wide) {
    int wideCount = 0;
    for (std::size_t bar = first; bar < first + 5; ++bar) {
        Check(bars[bar].Width == 1 || bars[bar].Width == wide);
        wideCount += bars[bar].Width == wide ? 1 : 0;
        if (bar + 1 < first + 5) {
            const int space = bars[bar + 1].Start - (bars[bar].Start + bars[bar].Width);
            Check(space == 1 || space == wide);
            wideCount += space == wide ? 1 : 0;
        }
    }
    return wideCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double ratio = 3.0;
    if (size >= sizeof ratio) {
        std::memcpy(&ratio, data, sizeof ratio);
        data += sizeof ratio;
        size -= sizeof ratio;
    }
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Code39Symbol symbol = BuildCode39(text, ratio);

    const int wide = Code39WideUnits(ratio);
    Check(wide == (std::isnan(ratio) || ratio > 2.5 ? 3 : 2));
    const auto [kept, lost] = KeptAndLost(text);
    Check(symbol.Characters == kept);
    Check(symbol.Lost == lost);
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    const std::string scanned = Code39ScannedText(utf8);
    Check(QString::fromLatin1(scanned.data(), static_cast<qsizetype>(scanned.size())) == kept);
    Check(SerialMatches(utf8, scanned));
    const auto characters = static_cast<std::size_t>(symbol.Characters.size()) + 2;
    Check(symbol.Units == static_cast<int>(characters * (6 + 3 * wide) + characters - 1));
    Check(symbol.Bars.size() == 5 * characters);
    Check(symbol.Bars.front().Start == 0);
    Check(symbol.Bars.back().Start + symbol.Bars.back().Width == symbol.Units);
    for (std::size_t character = 0; character < characters; ++character) {
        const std::size_t first = 5 * character;
        Check(WideElements(symbol.Bars, first, wide) == 3);
        if (character > 0) {
            const Code39Bar& previous = symbol.Bars[first - 1];
            Check(symbol.Bars[first].Start - (previous.Start + previous.Width) == 1);
        }
    }
    return 0;
}
