#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One stock item as every part of the program holds it in memory. Texts are UTF-8 bytes.
// `Technology` and `Module` are written only through their setters, which keep the local
// description in step; the store fills a record it reads without applying that rule.
class TOrmStock {
public:
    // The name of the table that holds these records.
    static constexpr const char* TableName = "Stock";
    // The ten stored columns in field order (the ID comes first, ahead of them).
    static const std::vector<std::string>& ColumnNames();

    std::int64_t ID = 0;
    std::string SerialNo;
    std::string MaterialNo;
    std::string LocalDescr;
    std::string DOPDescr;
    std::string Notes;
    bool IsActive = false;
    bool PrintFlag = false;
    // Ten-thousandths of a unit: 2.5 is held as 25000.
    std::int64_t Quantity = 0;

    const std::string& Technology() const { return FTechnology; }
    const std::string& Module() const { return FModule; }

    // When the value differs from the current one, stores it and sets the local description
    // to "technology: module"; an unchanged value leaves the local description as it is.
    void SetTechnology(const std::string& value);
    void SetModule(const std::string& value);

    // The text the list filter searches: the ID in decimal followed directly by serial number,
    // material number, technology, module, local description, DOP description and notes.
    std::string SearchText() const;
    // Appends the search text to `text`, so a caller that tests many records can reuse one
    // buffer instead of allocating a text per record.
    void AppendSearchText(std::string& text) const;

private:
    friend class TDataMan;

    void RebuildLocalDescr();

    std::string FTechnology;
    std::string FModule;
};

// A list of records read from the store; it owns its records.
using TOrmStockList = std::vector<TOrmStock>;
