#include "common/code39_characters.h"

char Code39Encoded(char32_t character) {
    if (character >= U'a' && character <= U'z') {
        return static_cast<char>(character - U'a' + U'A');
    }
    if (character == U'*' || character >= 0x80) {
        return 0;
    }
    const auto found = kCode39Characters.find(static_cast<char>(character));
    return found == std::string_view::npos ? char{0} : kCode39Characters[found];
}

// Every byte of a UTF-8 sequence for a character beyond ASCII is 0x80 or more, so going byte by
// byte drops such a character whole, as the barcode leaves it out.
std::string Code39ScannedText(std::string_view utf8Text) {
    std::string scanned;
    scanned.reserve(utf8Text.size());
    for (const char byte : utf8Text) {
        if (const char encoded = Code39Encoded(static_cast<unsigned char>(byte))) {
            scanned += encoded;
        }
    }
    return scanned;
}
