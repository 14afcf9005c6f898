#include "store/ustock_model.h"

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
    std::string text = std::to_string(ID);
    text.reserve(text.size() + SerialNo.size() + MaterialNo.size() + FTechnology.size() +
                 FModule.size() + LocalDescr.size() + DOPDescr.size() + Notes.size());
    text += SerialNo;
    text += MaterialNo;
    text += FTechnology;
    text += FModule;
    text += LocalDescr;
    text += DOPDescr;
    text += Notes;
    return text;
}
