#include "synthetic_stock.h"

#include "store/uData.h"

#include <random>
#include <stdexcept>

namespace {

constexpr int kTechnologies = 20;
constexpr int kModules = 200;

class SyntheticText {
public:
    explicit SyntheticText(unsigned seed) : FRandom(seed) {}

    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(FRandom);
    }

    std::string Code(int minLength, int maxLength) {
        static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-";
        std::string text(static_cast<std::size_t>(Between(minLength, maxLength)), ' ');
        for (char& c : text) {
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
                text += lineBreaks && Between(0, 9) == 0 ? "\r\n" : " ";
            }
            text += words[Between(0, std::size(words) - 1)];
        }
        text.resize(length);
        return text;
    }

private:
    std::mt19937 FRandom;
};

} // namespace

void FillSyntheticStore(const std::string& dbPath, int count) {
    TDataMan store(dbPath);
    SyntheticText random(20261222);
    if (!store.BeginTransaction()) {
        throw std::runtime_error(store.LastError());
    }
    for (int i = 0; i < count; ++i) {
        TOrmStock record;
        record.SetSerialNo(random.Code(8, 16));
        record.SetMaterialNo(random.Code(8, 16));
        record.SetTechnology("Tech-" + std::to_string(random.Between(1, kTechnologies)));
        record.SetModule("Module " + std::to_string(random.Between(1, kModules)));
        record.SetDOPDescr(random.Words(25, 35, false));
        record.SetNotes(random.Words(0, 200, true));
        record.IsActive = random.Between(0, 9) != 0;
        record.Quantity = random.Between(0, 99999999);
        if (store.AddRecord(record) == 0) {
            throw std::runtime_error(store.LastError());
        }
    }
    if (!store.CommitTransaction()) {
        throw std::runtime_error(store.LastError());
    }
}
