/*
 * Holds the texts of a stock record in one heap block with a table of end offsets, and searches
 * them there. A text cannot grow in place, so each change collects views of the current texts,
 * replaces some and has AssignPieces() build a new block. A changed technology or module goes on
 * through AssignDescribed(), which composes the local description. Views handed out earlier point
 * into the old block and dangle after any such change.
 */
#include "store/ustock_model.h"

#include "common/byte_search.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

// The block has a single owner, so a copy builds its own from views of the other's texts.
TOrmStock::TOrmStock(const TOrmStock& other)
    : ID(other.ID), Quantity(other.Quantity), IsActive(other.IsActive), PrintFlag(other.PrintFlag) {
    AssignTexts(other.Texts());
}

TOrmStock& TOrmStock::operator=(const TOrmStock& other) {
    if (this != &other) {
        ID = other.ID;
        IsActive = other.IsActive;
        PrintFlag = other.PrintFlag;
        Quantity = other.Quantity;
        AssignTexts(other.Texts());
    }
    return *this;
}

// The ends must be zeroed together with giving up the block; otherwise the emptied record would
// report text lengths over a null pointer.
TOrmStock::TOrmStock(TOrmStock&& other) noexcept
    : ID(std::exchange(other.ID, 0)), Quantity(std::exchange(other.Quantity, 0)),
      IsActive(std::exchange(other.IsActive, false)),
      PrintFlag(std::exchange(other.PrintFlag, false)), FEnds(std::exchange(other.FEnds, {})),
      FBlock(std::move(other.FBlock)) {}

TOrmStock& TOrmStock::operator=(TOrmStock&& other) noexcept {
    // Without this test, moving a record onto itself would reset its own numbers and flags.
    if (this != &other) {
        ID = std::exchange(other.ID, 0);
        IsActive = std::exchange(other.IsActive, false);
        PrintFlag = std::exchange(other.PrintFlag, false);
        Quantity = std::exchange(other.Quantity, 0);
        FBlock = std::move(other.FBlock);
        FEnds = std::exchange(other.FEnds, {});
    }
    return *this;
}

TOrmStock::TextViews TOrmStock::Texts() const {
    TextViews texts;
    for (std::size_t i = 0; i < kTextCount; ++i) {
        texts[i] = Text(static_cast<TextField>(i));
    }
    return texts;
}

void TOrmStock::AssignTexts(const TextViews& texts) {
    // Each text is exactly one piece here, so text i ends after piece i + 1.
    AssignPieces(texts, {1, 2, 3, 4, 5, 6, 7});
}

// Sums the sizes, allocates once, then copies the pieces in order and notes where each text ends.
// With the ends {1, 2, 3, 4, 7, 8, 9}, text 4 is joined from pieces 4, 5 and 6. For "S1", "M1",
// "Hydraulics" and "Pump" the first four ends are 2, 4, 14 and 18, and "Hydraulics: Pump" with its
// 16 bytes ends at 34.
template <std::size_t PieceCount>
void TOrmStock::AssignPieces(const std::array<std::string_view, PieceCount>& pieces,
                             const std::array<std::uint8_t, kTextCount>& pieceEnds) {
    std::size_t total = 0;
    for (const auto& piece : pieces) {
        total += piece.size();
    }
    // The ends are 32-bit numbers. Checking before the allocation and the first write to FEnds
    // leaves the texts unchanged when this throws.
    if (total > UINT32_MAX) {
        throw std::length_error("the texts of one stock record exceed 4 GiB");
    }
    // The new block is filled before the old one goes, since a piece may come from it.
    std::unique_ptr<char[]> block(total == 0 ? nullptr : new char[total]);
    std::size_t end = 0;
    std::size_t piece = 0;
    for (std::size_t i = 0; i < kTextCount; ++i) {
        for (; piece < pieceEnds[i]; ++piece) {
            // An empty view may hold a null pointer, which memcpy must not be given even for a
            // size of 0.
            if (!pieces[piece].empty()) {
                std::memcpy(block.get() + end, pieces[piece].data(), pieces[piece].size());
            }
            end += pieces[piece].size();
        }
        // Overwriting the ends while copying does not disturb pieces taken from this record, since
        // each view carries its own pointer and length.
        FEnds[i] = static_cast<std::uint32_t>(end);
    }
    FBlock = std::move(block);
}

void TOrmStock::SetText(TextField text, std::string_view value) {
    TextViews texts = Texts();
    texts[text] = value;
    AssignTexts(texts);
}

void TOrmStock::SetTechnology(std::string_view value) {
    if (value == Technology()) {
        return;
    }
    // The new value must be stored first, because the rebuild reads it back from the record.
    // `value` may have pointed into the replaced block, so it is not used after this line.
    SetText(txTechnology, value);
    RebuildLocalDescr();
}

void TOrmStock::SetModule(std::string_view value) {
    if (value == Module()) {
        return;
    }
    SetText(txModule, value);
    RebuildLocalDescr();
}

void TOrmStock::SetItemTexts(const ItemTexts& item) {
    // Without a technology and a module the local description stays empty, as an unchanged
    // value leaves it.
    const bool described = !item.Technology.empty() || !item.Module.empty();
    // A technology alone, such as "Hydraulics", still gets the separator and gives "Hydraulics: ".
    AssignDescribed(item, described ? ": " : "");
}

void TOrmStock::RebuildLocalDescr() {
    AssignDescribed({SerialNo(), MaterialNo(), Technology(), Module(), DOPDescr(), Notes()}, ": ");
}

void TOrmStock::AssignDescribed(const ItemTexts& item, std::string_view separator) {
    AssignPieces(std::array{item.SerialNo, item.MaterialNo, item.Technology, item.Module,
                            item.Technology, separator, item.Module, item.DOPDescr, item.Notes},
                 {1, 2, 3, 4, 7, 8, 9});
}

std::string TOrmStock::SearchText() const {
    // The longest 64-bit ID takes 20 characters with its minus sign, so the conversion always
    // fits. It writes no terminating zero, hence the end pointer.
    char id[24];
    const auto idEnd = std::to_chars(std::begin(id), std::end(id), ID).ptr;
    std::string text(id, idEnd);
    // The seven texts stand in the block in the order the search text joins them.
    text.append(FBlock.get(), FEnds[kTextCount - 1]);
    return text;
}

bool TOrmStock::SearchTextContains(std::string_view part) const {
    if (part.empty()) {
        return true;
    }
    const std::string_view texts(FBlock.get(), FEnds[kTextCount - 1]);
    if (ContainsBytes(texts, part)) {
        return true;
    }
    // A match that starts in the ID begins with a digit or its minus sign, and where it starts
    // the rest of the ID begins the part, or what the ID leaves of the part begins the texts.
    if ((part.front() < '0' || part.front() > '9') && part.front() != '-') {
        return false;
    }
    char id[24];
    const auto idEnd = std::to_chars(std::begin(id), std::end(id), ID).ptr;
    // Every matching start is tried, since an early one may fail. With ID 1213, texts beginning
    // "SN" and the part "13SN", the first 1 fails, but the second leaves the digits "13" and the
    // texts begin with the remaining "SN". The part "21" lies wholly inside the ID and is found by
    // the shorter comparison.
    for (const char* start = id; start != idEnd; ++start) {
        if (*start != part.front()) {
            continue;
        }
        const std::string_view digits(start, static_cast<std::size_t>(idEnd - start));
        if (part.size() <= digits.size()
                ? digits.starts_with(part)
                : part.starts_with(digits) && texts.starts_with(part.substr(digits.size()))) {
            return true;
        }
    }
    return false;
}
