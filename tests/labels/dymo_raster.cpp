/*
 * Decodes in two passes: the first walks the stream once and collects a row of bytes for each
 * raster line, the second paints the set bits of row n into column n. Dot tab and line length are
 * state carried through the first pass, so each ESC B or ESC D governs the raster lines after it
 * until the next one. An unknown command or one cut short throws, so a partial picture is never
 * returned.
 */
#include "dymo_raster.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr char kEscape = 0x1b;
constexpr char kSyn = 0x16;

[[noreturn]] void Fail(const std::string& what, qsizetype at, qsizetype size) {
    throw std::runtime_error(what + " at byte " + std::to_string(at) + " of " +
                             std::to_string(size));
}

} // namespace

QImage DecodeDymoRaster(const QByteArray& stream, int pins) {
    std::vector<QByteArray> lines;
    int dotTab = 0;
    int bytesPerLine = 0;
    qsizetype at = 0;
    // The driver starts with a line of NUL bytes that clears the printer's buffer.
    while (at < stream.size() && stream[at] == 0) {
        ++at;
    }
    // Returns the byte as unsigned, so that a count above 127 does not turn negative.
    const auto take = [&] {
        if (at >= stream.size()) {
            Fail("stream ends inside a command", at, stream.size());
        }
        return static_cast<unsigned char>(stream[at++]);
    };
    while (at < stream.size()) {
        const char command = static_cast<char>(take());
        if (command == kSyn) {
            if (at + bytesPerLine > stream.size()) {
                Fail("stream ends inside a raster line", at, stream.size());
            }
            lines.push_back(QByteArray(dotTab, '\0') + stream.mid(at, bytesPerLine));
            at += bytesPerLine;
            continue;
        }
        if (command != kEscape) {
            Fail("unknown command", at - 1, stream.size());
        }
        const char escape = static_cast<char>(take());
        if (escape == 'C') {
            take();
        } else if (escape == 'B') {
            dotTab = take();
        } else if (escape == 'D') {
            bytesPerLine = take();
        } else if (escape != 'E') {
            Fail("unknown escape sequence", at - 1, stream.size());
        }
    }
    // A stream without raster lines still gives one white column.
    QImage picture(std::max<int>(1, static_cast<int>(lines.size())), pins,
                   QImage::Format_Grayscale8);
    picture.fill(Qt::white);
    for (int column = 0; column < static_cast<int>(lines.size()); ++column) {
        const QByteArray& line = lines[static_cast<std::size_t>(column)];
        // Pins past the end of a line stay white, and dots past the head's width are dropped.
        for (int pin = 0; pin < std::min<int>(pins, static_cast<int>(line.size()) * 8); ++pin) {
            // The highest bit comes first: pin 10 is bit 5 of byte 1.
            if ((static_cast<unsigned char>(line[pin / 8]) >> (7 - pin % 8)) & 1) {
                picture.setPixelColor(column, pin, Qt::black);
            }
        }
    }
    return picture;
}
