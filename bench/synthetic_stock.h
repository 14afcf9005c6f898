#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the synthetic records look like.
enum class SyntheticData {
    // As a store room holds them: serials like "SN-48213-B", material numbers "A5E" and eight
    // digits, 20 technologies, 200 modules, DOP descriptions of 20 to 60 characters, notes of
    // 0 to 300 characters that often begin alike and hold line breaks, ';' and '"',
    // quantities with 0 to 4 decimals; about 230 text bytes a record.
    Realistic,
    // Serial and material numbers of 8 to 16 random characters, DOP texts of about 30
    // characters and notes of 0 to 200 from a few words, quantities of up to 9,999.9999.
    Random,
};

// The kind named `name` ("realistic" or "random"), none for another name.
std::optional<SyntheticData> SyntheticDataNamed(std::string_view name);

// Fills a new store at `dbPath` with `count` synthetic records of the kind given, one in ten
// inactive. The same count and kind always give the same records.
void FillSyntheticStore(const std::string& dbPath, int count,
                        SyntheticData data = SyntheticData::Realistic);
