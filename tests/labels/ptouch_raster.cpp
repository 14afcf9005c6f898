/*
 * Decodes a raster stream in one forward pass. Pages takes a command byte at a time and hands its
 * parameters to the helpers, which all advance the shared position FAt; raster lines gather in
 * FLines until a page end turns them into a picture. Anything unknown or cut short ends the
 * decoding with an exception, because after a wrong byte count the next command could no longer be
 * found.
 */
#include "ptouch_raster.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr char kEscape = 0x1b;
constexpr char kFormFeed = 0x0c;
constexpr char kLastPage = 0x1a;
constexpr char kTiffCompression = 0x02;

class RasterReader {
public:
    explicit RasterReader(const QByteArray& stream) : FStream(stream) {}

    std::vector<QImage> Pages() {
        while (FAt < FStream.size()) {
            const char command = Take();
            switch (command) {
            case 0x00:
                break;
            case kEscape:
                Escape();
                break;
            case 'M':
                // The setting holds for the lines that follow, across page ends too, until another
                // M command; any other value turns compression off.
                FCompressed = Take() == kTiffCompression;
                break;
            case 'G':
            case 'g':
                // The length counts the bytes as sent, still packed, so Unpack sees this line
                // alone and cannot run into the next command.
                FLines.push_back(Unpack(Bytes(TakeLength())));
                break;
            case 'Z':
                // An empty line still takes up one column, which stays white.
                FLines.emplace_back();
                break;
            case kFormFeed:
            case kLastPage:
                FPages.push_back(Picture());
                FLines.clear();
                break;
            default:
                Fail("unknown command");
            }
        }
        // Lines are only delivered by a page end, so without this check a stream lacking its last
        // one would lose them silently.
        if (!FLines.empty()) {
            Fail("raster lines after the last page");
        }
        return FPages;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        // FAt has already moved past the byte last taken, hence the - 1.
        throw std::runtime_error(what + " at byte " + std::to_string(FAt - 1) + " of " +
                                 std::to_string(FStream.size()));
    }

    char Take() {
        if (FAt >= FStream.size()) {
            Fail("stream ends inside a command");
        }
        return FStream[FAt++];
    }

    QByteArray Bytes(qsizetype count) {
        // QByteArray::mid would quietly return fewer bytes at the end of the stream.
        if (count < 0 || FAt + count > FStream.size()) {
            Fail("stream ends inside a raster line");
        }
        const QByteArray bytes = FStream.mid(FAt, count);
        FAt += count;
        return bytes;
    }

    int TakeLength() {
        // Low byte first, in separate statements to fix the order: 0x10 0x01 is 16 + 256 = 272.
        // Without the casts, bytes from 128 up could turn negative.
        const int low = static_cast<unsigned char>(Take());
        const int high = static_cast<unsigned char>(Take());
        return low + 256 * high;
    }

    void Escape() {
        const char command = Take();
        if (command == '@') {
            return;
        }
        if (command != 'i') {
            Fail("unknown escape sequence");
        }
        // Each setting and the count of its parameter bytes.
        const char setting = Take();
        // The parameters are read only to step over them. The M here is a setting after ESC i, not
        // the compression command.
        const std::string withOne = "MKRAa";
        if (withOne.find(setting) != std::string::npos) {
            Bytes(1);
        } else if (setting == 'd') {
            Bytes(2);
        } else if (setting == 'c') {
            Bytes(5);
        } else if (setting == 'z') {
            Bytes(10);
        } else if (setting != 'S') {
            Fail("unknown ESC i setting");
        }
    }

    // One raster line's bytes, the PackBits runs undone when compression is on: a count n
    // below 128 copies the next n + 1 bytes, a count above repeats the next byte 257 - n times.
    QByteArray Unpack(const QByteArray& data) {
        if (!FCompressed) {
            return data;
        }
        QByteArray line;
        qsizetype at = 0;
        // The bytes 02 AA BB CC FF 00 unpack to AA BB CC 00 00: 2 copies three bytes, 255 repeats
        // the next one twice. A count of 128 matches neither branch and is skipped.
        while (at < data.size()) {
            const int count = static_cast<unsigned char>(data[at++]);
            if (count < 128) {
                if (at + count + 1 > data.size()) {
                    Fail("a PackBits run passes the end of its line");
                }
                line += data.mid(at, count + 1);
                at += count + 1;
            } else if (count > 128) {
                if (at >= data.size()) {
                    Fail("a PackBits run passes the end of its line");
                }
                line += QByteArray(257 - count, data[at++]);
            }
        }
        return line;
    }

    QImage Picture() const {
        qsizetype bytes = 0;
        for (const QByteArray& line : FLines) {
            bytes = std::max(bytes, line.size());
        }
        // At least 1 by 1, since a QImage with a zero side is null. The longest line sets the
        // height; shorter ones leave white below.
        QImage picture(std::max<int>(1, static_cast<int>(FLines.size())),
                       std::max<int>(1, static_cast<int>(bytes * 8)), QImage::Format_Grayscale8);
        picture.fill(Qt::white);
        for (int column = 0; column < static_cast<int>(FLines.size()); ++column) {
            const QByteArray& line = FLines[static_cast<std::size_t>(column)];
            for (int pin = 0; pin < line.size() * 8; ++pin) {
                // The highest bit is the first pin, so a first byte of 0x81 blackens pins 0 and 7.
                if ((static_cast<unsigned char>(line[pin / 8]) >> (7 - pin % 8)) & 1) {
                    picture.setPixelColor(column, pin, Qt::black);
                }
            }
        }
        return picture;
    }

    // Held by reference: the stream must outlive the reader.
    const QByteArray& FStream;
    qsizetype FAt = 0;
    bool FCompressed = false;
    std::vector<QByteArray> FLines;
    std::vector<QImage> FPages;
};

} // namespace

std::vector<QImage> DecodePtouchRaster(const QByteArray& stream) {
    return RasterReader(stream).Pages();
}
