/*
 * Builds the records the CSV tests share and converts line breaks the way the export and the
 * import do, for use in expected values.
 */
#include "csv_test_data.h"

namespace {

// Takes no local description, since that follows from technology and module.
TOrmStock MakeRecord(std::int64_t id, std::string serial, std::string material,
                     std::string technology, std::string module, std::string dop, std::string notes,
                     std::int64_t quantity) {
    TOrmStock record;
    record.ID = id;
    record.SetSerialNo(std::move(serial));
    record.SetMaterialNo(std::move(material));
    record.SetTechnology(technology);
    record.SetModule(module);
    record.SetDOPDescr(std::move(dop));
    record.SetNotes(std::move(notes));
    record.IsActive = true;
    record.Quantity = quantity;
    return record;
}

} // namespace

// The IDs 7, 3, 12 are out of order on purpose of no sorting rule: a test that expects list order
// would notice rows sorted by ID.
std::vector<TOrmStock> AwkwardRecords() {
    return {
        MakeRecord(7, "S-1", "M-1", "Tech", "Mod", "first\nsecond", "line one\r\nline two", 25000),
        MakeRecord(3, " lead", "a;b", "say \"x\"", "Grüße", "trail\t", "lone\nLF and lone\rCR", 1),
        MakeRecord(12, std::string(300, 's') + "end", "", "", "Modul", "\xE2\x82\xAC 5",
                   std::string(400, 'n'), -123456),
    };
}

std::vector<const TOrmStock*> PointersTo(const std::vector<TOrmStock>& records) {
    std::vector<const TOrmStock*> pointers;
    for (const auto& record : records) {
        // The pointers lead into the caller's vector, which must outlive them and not be resized
        // meanwhile.
        pointers.push_back(&record);
    }
    return pointers;
}

std::string WithCrLfLineBreaks(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            result += text[i];
            continue;
        }
        // CR LF counts as one break, but LF CR as two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        result += "\r\n";
    }
    return result;
}
