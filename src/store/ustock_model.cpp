#include "store/ustock_model.h"

#include <charconv>
#include <iterator>

const std::vector<std::string>& TOrmStock::ColumnNames() {
    static const std::vector<std::string> names = {
        "SerialNo", "MaterialNo", "Technology", "Module",    "LocalDescr",
        "DOPDescr", "Notes",      "IsActive",   "PrintFlag", "Quantity"};
    return names;
}

void TOrmStock::SetTechnology(const std::string& value) {
    if (value == FTechnology) {
        return;
    }
    FTechnology = value;
    RebuildLocalDescr();
}

void TOrmStock::SetModule(const std::string& value) {
    if (value == FModule) {
        return;
    }
    FModule = value;
    RebuildLocalDescr();
}

void TOrmStock::RebuildLocalDescr() {
    LocalDescr = FTechnology + ": " + FModule;
}

std::string TOrmStock::SearchText() const {
    std::string text;
    AppendSearchText(text);
    return text;
}

void TOrmStock::AppendSearchText(std::string& text) const {
    char id[24];
    const auto idEnd = std::to_chars(std::begin(id), std::end(id), ID).ptr;
    text.reserve(text.size() + static_cast<std::size_t>(idEnd - id) + SerialNo.size() +
                 MaterialNo.size() + FTechnology.size() + FModule.size() + LocalDescr.size() +
                 DOPDescr.size() + Notes.size());
    text.append(id, idEnd);
    text += SerialNo;
    text += MaterialNo;
    text += FTechnology;
    text += FModule;
    text += LocalDescr;
    text += DOPDescr;
    text += Notes;
}
