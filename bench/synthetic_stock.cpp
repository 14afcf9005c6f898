/*
 * Builds stores of made-up stock records for benchmarks. FillSyntheticStore opens the store,
 * starts one transaction, has RealisticRecord or RandomRecord make each record and commits after
 * the last one. A single SyntheticText holds the random engine and goes by reference through the
 * helpers, so an added, removed or reordered draw changes the values generated after it. Realistic
 * descriptions and notes are assembled by Joined from pieces, while the random kind takes its
 * texts from Code and Words.
 */
#include "synthetic_stock.h"

#include "store/uData.h"

#include <array>
#include <functional>
#include <random>
#include <stdexcept>

namespace {

// Sizes kTechnologyNames and bounds the numbers in RandomRecord, so both kinds draw from the same
// number of technologies.
constexpr int kTechnologies = 20;
// Must stay a multiple of 10: RealisticModule splits an index below it into a family (index / 10)
// and a version (index % 10).
constexpr int kModules = 200;
// The seed of every store the benchmark makes, so the same count gives the same records.
constexpr unsigned kSeed = 20261222;

class SyntheticText {
public:
    explicit SyntheticText(unsigned seed) : FRandom(seed) {}

    // Both ends are included, and low must not be greater than high.
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(FRandom);
    }

    template <std::size_t N> const char* OneOf(const std::array<const char*, N>& choices) {
        return choices[static_cast<std::size_t>(Between(0, static_cast<int>(N) - 1))];
    }

    // Digits are drawn one by one, so leading zeros occur and the length is exactly `count`.
    std::string Digits(int count) {
        std::string text(static_cast<std::size_t>(count), '0');
        for (char& c : text) {
            c = static_cast<char>('0' + Between(0, 9));
        }
        return text;
    }

    std::string Code(int minLength, int maxLength) {
        static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-";
        std::string text(static_cast<std::size_t>(Between(minLength, maxLength)), ' ');
        for (char& c : text) {
            // sizeof counts the closing NUL, so 37 characters give 38, and 38 - 2 = 36 is the
            // index of the last one, '-'.
            c = alphabet[Between(0, sizeof alphabet - 2)];
        }
        return text;
    }

    std::string Words(int minLength, int maxLength, bool lineBreaks) {
        static const char* const words[] = {"steel", "bolt", "M8",  "coated", "spare",   "rack 4",
                                            "shelf", "used", "new", "Lager",  "Prüfung", "ok"};
        const auto length = static_cast<std::size_t>(Between(minLength, maxLength));
        std::string text;
        while (text.size() < length) {
            if (!text.empty()) {
                // Without lineBreaks the && stops early and no number is drawn; with it, about one
                // gap in ten is a line break.
                text += lineBreaks && Between(0, 9) == 0 ? "\r\n" : " ";
            }
            text += words[Between(0, std::size(words) - 1)];
        }
        text.resize(length);
        return text;
    }

    // Pieces made by `next`, joined by what `separator` gives, until the text holds `length`
    // bytes; then cut there, on a character's first byte, without trailing spaces or line
    // breaks.
    std::string Joined(std::size_t length, const std::function<std::string()>& next,
                       const std::function<const char*()>& separator) {
        std::string text = next();
        // Ends even if `next` gives empty pieces, as long as the separators are not empty.
        while (text.size() < length) {
            text += separator();
            text += next();
        }
        std::size_t end = std::min(length, text.size());
        // UTF-8 continuation bytes have the form 10xxxxxx. Cutting "Gehäuse" at 4 would split the
        // two-byte ä, so end steps back to 3 and leaves "Geh". At end == text.size() nothing is
        // cut and there is no byte to test.
        while (end > 0 && end < text.size() &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        // Commas go too, since ", " is one of the separators in Notes; a semicolon stays. The
        // result can thus be shorter than `length`.
        while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\r' || text[end - 1] == '\n' ||
                           text[end - 1] == ',')) {
            --end;
        }
        text.resize(end);
        return text;
    }

private:
    // Shared state of all draws. A copied SyntheticText would repeat the same numbers, which is
    // why the helpers take it by reference.
    std::mt19937 FRandom;
};

// Fewer names than kTechnologies would still compile, but leave null pointers at the end for OneOf
// to pick.
constexpr std::array<const char*, kTechnologies> kTechnologyNames{
    "Drives",   "PLC",        "HMI",        "Safety",  "Sensors",  "Robotics",  "Conveyor",
    "Welding",  "Vision",     "Power",      "Cooling", "Lighting", "Network",   "Motion",
    "Metering", "Pneumatics", "Hydraulics", "Valves",  "Cabling",  "Switchgear"};

constexpr std::array<const char*, kModules / 10> kModuleFamilies{
    "CPU 1516",    "PS 307",     "DI 16x24VDC", "DQ 16x24VDC",   "AI 8xU/I",
    "AQ 4xU/I",    "CP 1543",    "IM 155-6",    "Motor starter", "Converter G120",
    "Encoder",     "Relay 24V",  "Terminal",    "Fan unit",      "Panel TP700",
    "Switch X208", "Light grid", "Valve block", "Fuse 10A",      "Servo S210"};

// Takes an index from 0 to kModules - 1 and gives each a name of its own: 57 becomes family 5 and
// version 7 + 1, "AQ 4xU/I V8".
std::string RealisticModule(int index) {
    return std::string(kModuleFamilies[static_cast<std::size_t>(index / 10)]) + " V" +
           std::to_string(index % 10 + 1);
}

std::string Date(SyntheticText& random) {
    const auto twoDigits = [](int number) {
        return std::string(number < 10 ? "0" : "") + std::to_string(number);
    };
    // Days stop at 28, so the date exists in every month.
    return std::to_string(random.Between(2019, 2026)) + "-" + twoDigits(random.Between(1, 12)) +
           "-" + twoDigits(random.Between(1, 28));
}

std::string SerialNo(SyntheticText& random) {
    return "SN-" + random.Digits(5) + "-" + static_cast<char>('A' + random.Between(0, 25));
}

std::string DopDescription(SyntheticText& random) {
    static constexpr std::array<const char*, 16> words{
        "Spare part", "for",     "line 3",     "cabinet", "replacement", "24 V DC",
        "module",     "rack",    "Ersatzteil", "Gehäuse", "complete",    "with cable",
        "Prüfling",   "bracket", "original",   "set of 2"};
    return random.Joined(
        static_cast<std::size_t>(random.Between(20, 60)),
        [&] { return std::string(random.OneOf(words)); }, [] { return " "; });
}

std::string Notes(SyntheticText& random) {
    // The draws 0 to 14 out of 100 leave about 15 % of the records without notes.
    if (random.Between(0, 99) < 15) {
        return {};
    }
    // Notes often begin alike, as a store room's notes do: a check with its date, a repair.
    static constexpr std::array<const char*, 6> openings{
        "Checked ", "Checked ", "Checked ", "Returned from repair; ", "Ordered again; ", ""};
    static constexpr std::array<const char*, 5> separators{"; ", "\r\n", "\n", ", ", " "};
    // Counts the pieces of this one note; `next` holds it by reference, so only the first piece is
    // an opening.
    int piece = 0;
    const auto next = [&]() -> std::string {
        if (piece++ == 0) {
            const std::string opening = random.OneOf(openings);
            // Only "Checked " takes a date; the other openings, the empty one included, lead to a
            // box name.
            return opening == "Checked " ? opening + Date(random) + " by KM"
                                         : opening + "Box \"spare\"";
        }
        switch (random.Between(0, 7)) {
        case 0:
            return "Rack " + std::to_string(random.Between(1, 40)) + "; shelf " +
                   std::to_string(random.Between(1, 12));
        case 1:
            return "see ticket " + random.Digits(5);
        case 2:
            return "\"do not use\" until tested";
        case 3:
            return "swapped with " + SerialNo(random);
        case 4:
            return "Lager Süd";
        case 5:
            return "Prüfung ok " + Date(random);
        case 6:
            return "needs firmware V2." + std::to_string(random.Between(0, 9));
        default:
            return "order 4500" + random.Digits(6);
        }
    };
    // The target is at least 1 byte, and a short one cuts into the opening itself.
    return random.Joined(static_cast<std::size_t>(random.Between(1, 300)), next,
                         [&] { return random.OneOf(separators); });
}

// Ten-thousandths with 0 to 4 decimals.
std::int64_t Quantity(SyntheticText& random) {
    // With 2 decimals scale becomes 100, so the fraction is 0 to 99 times 100: whole part 12 and
    // draw 37 give 120000 + 3700 = 123700, that is 12.37. With 0 decimals the only draw is 0; with
    // 4 it runs to 9999.
    const int decimals = random.Between(0, 4);
    int scale = 1;
    for (int i = decimals; i < 4; ++i) {
        scale *= 10;
    }
    return std::int64_t{random.Between(0, 999)} * 10000 +
           std::int64_t{random.Between(0, 10000 / scale - 1)} * scale;
}

TOrmStock RealisticRecord(SyntheticText& random) {
    TOrmStock record;
    record.SetSerialNo(SerialNo(random));
    record.SetMaterialNo("A5E" + random.Digits(8));
    record.SetTechnology(random.OneOf(kTechnologyNames));
    record.SetModule(RealisticModule(random.Between(0, kModules - 1)));
    record.SetDOPDescr(DopDescription(random));
    record.SetNotes(Notes(random));
    // Zero is one of ten equally likely draws, so about one record in ten is inactive.
    record.IsActive = random.Between(0, 9) != 0;
    record.Quantity = Quantity(random);
    return record;
}

TOrmStock RandomRecord(SyntheticText& random) {
    TOrmStock record;
    record.SetSerialNo(random.Code(8, 16));
    record.SetMaterialNo(random.Code(8, 16));
    record.SetTechnology("Tech-" + std::to_string(random.Between(1, kTechnologies)));
    record.SetModule("Module " + std::to_string(random.Between(1, kModules)));
    record.SetDOPDescr(random.Words(25, 35, false));
    record.SetNotes(random.Words(0, 200, true));
    record.IsActive = random.Between(0, 9) != 0;
    // Also in ten-thousandths, so the upper end stands for 9,999.9999.
    record.Quantity = random.Between(0, 99999999);
    return record;
}

} // namespace

// The match is exact and case-sensitive.
std::optional<SyntheticData> SyntheticDataNamed(std::string_view name) {
    if (name == "realistic") {
        return SyntheticData::Realistic;
    }
    if (name == "random") {
        return SyntheticData::Random;
    }
    return std::nullopt;
}

void FillSyntheticStore(const std::string& dbPath, int count, SyntheticData data) {
    TDataMan store(dbPath);
    SyntheticText random(kSeed);
    // All records go into this one transaction, so it must be open before the first AddRecord.
    if (!store.BeginTransaction()) {
        throw std::runtime_error(store.LastError());
    }
    for (int i = 0; i < count; ++i) {
        TOrmStock record =
            data == SyntheticData::Realistic ? RealisticRecord(random) : RandomRecord(random);
        // An id of 0 is taken as failure; the exception then leaves before CommitTransaction is
        // reached.
        if (store.AddRecord(record) == 0) {
            throw std::runtime_error(store.LastError());
        }
    }
    if (!store.CommitTransaction()) {
        throw std::runtime_error(store.LastError());
    }
}
