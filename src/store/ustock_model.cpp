#include "store/ustock_model.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

const std::vector<std::string>& TOrmStock::ColumnNames() {
    static const std::vector<std::string> names = {
        "SerialNo", "MaterialNo", "Technology", "Module",    "LocalDescr",
        "DOPDescr", "Notes",      "IsActive",   "PrintFlag", "Quantity"};
    return names;
}

TOrmStock::TOrmStock(const TOrmStock& other)
    : ID(other.ID), IsActive(other.IsActive), PrintFlag(other.PrintFlag), Quantity(other.Quantity) {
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

TOrmStock::TOrmStock(TOrmStock&& other) noexcept
    : ID(std::exchange(other.ID, 0)), IsActive(std::exchange(other.IsActive, false)),
      PrintFlag(std::exchange(other.PrintFlag, false)), Quantity(std::exchange(other.Quantity, 0)),
      FBlock(std::move(other.FBlock)), FEnds(std::exchange(other.FEnds, {})) {}

TOrmStock& TOrmStock::operator=(TOrmStock&& other) noexcept {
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

std::string_view TOrmStock::Text(TText text) const {
    const std::uint32_t start = text == 0 ? 0 : FEnds[text - 1];
    return {FBlock.get() + start, FEnds[text] - start};
}

TOrmStock::TTexts TOrmStock::Texts() const {
    TTexts texts;
    for (std::size_t i = 0; i < TextCount; ++i) {
        texts[i] = Text(static_cast<TText>(i));
    }
    return texts;
}

void TOrmStock::AssignTexts(const TTexts& texts) {
    std::size_t total = 0;
    for (const auto& text : texts) {
        total += text.size();
    }
    if (total > UINT32_MAX) {
        throw std::length_error("the texts of one stock record exceed 4 GiB");
    }
    // The new block is filled before the old one goes, since a text may come from it.
    std::unique_ptr<char[]> block(total == 0 ? nullptr : new char[total]);
    std::size_t end = 0;
    for (std::size_t i = 0; i < TextCount; ++i) {
        if (!texts[i].empty()) {
            std::memcpy(block.get() + end, texts[i].data(), texts[i].size());
        }
        end += texts[i].size();
        FEnds[i] = static_cast<std::uint32_t>(end);
    }
    FBlock = std::move(block);
}

void TOrmStock::SetText(TText text, std::string_view value) {
    TTexts texts = Texts();
    texts[text] = value;
    AssignTexts(texts);
}

void TOrmStock::SetTechnology(std::string_view value) {
    if (value == Technology()) {
        return;
    }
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

void TOrmStock::RebuildLocalDescr() {
    std::string local(Technology());
    local += ": ";
    local += Module();
    SetText(txLocalDescr, local);
}

std::string TOrmStock::SearchText() const {
    std::string text;
    AppendSearchText(text);
    return text;
}

void TOrmStock::AppendSearchText(std::string& text) const {
    char id[24];
    const auto idEnd = std::to_chars(std::begin(id), std::end(id), ID).ptr;
    text.reserve(text.size() + static_cast<std::size_t>(idEnd - id) + FEnds[TextCount - 1]);
    text.append(id, idEnd);
    // The seven texts stand in the block in the order the search text joins them.
    text.append(FBlock.get(), FEnds[TextCount - 1]);
}
