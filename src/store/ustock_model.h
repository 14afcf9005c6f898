#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One stock item as every part of the program holds it in memory. Texts are UTF-8 bytes.
// `Technology` and `Module` are written only through their setters, which keep the local
// description in step; the store fills a record it reads without applying that rule.
// The seven texts of a record live back to back in one block, so a list of a million records
// costs little more than the bytes of its texts.
class TOrmStock {
public:
    // The name of the table that holds these records; its columns are in store/stock_table.h.
    static constexpr const char* kTableName = "Stock";

    // The seven texts, in field order.
    enum TextField : std::uint8_t {
        txSerialNo,
        txMaterialNo,
        txTechnology,
        txModule,
        txLocalDescr,
        txDOPDescr,
        txNotes,
    };
    static constexpr std::size_t kTextCount = 7;
    using TextViews = std::array<std::string_view, kTextCount>;

    TOrmStock() = default;
    TOrmStock(const TOrmStock& other);
    TOrmStock& operator=(const TOrmStock& other);
    // A record moved from is left empty, its texts included.
    TOrmStock(TOrmStock&& other) noexcept;
    TOrmStock& operator=(TOrmStock&& other) noexcept;

    // The two numbers stand before the two flags and the text ends before the block, so a
    // record takes 56 bytes on a 64-bit system, not 64 with gaps between them.
    std::int64_t ID = 0;
    // Ten-thousandths of a unit: 2.5 is held as 25000.
    std::int64_t Quantity = 0;
    bool IsActive = false;
    bool PrintFlag = false;

    std::string_view Text(TextField text) const {
        const std::uint32_t start = text == 0 ? 0 : FEnds[text - 1];
        return {FBlock.get() + start, FEnds[text] - start};
    }
    std::string_view SerialNo() const { return Text(txSerialNo); }
    std::string_view MaterialNo() const { return Text(txMaterialNo); }
    std::string_view Technology() const { return Text(txTechnology); }
    std::string_view Module() const { return Text(txModule); }
    std::string_view LocalDescr() const { return Text(txLocalDescr); }
    std::string_view DOPDescr() const { return Text(txDOPDescr); }
    std::string_view Notes() const { return Text(txNotes); }

    void SetSerialNo(std::string_view value) { SetText(txSerialNo, value); }
    void SetMaterialNo(std::string_view value) { SetText(txMaterialNo, value); }
    void SetLocalDescr(std::string_view value) { SetText(txLocalDescr, value); }
    void SetDOPDescr(std::string_view value) { SetText(txDOPDescr, value); }
    void SetNotes(std::string_view value) { SetText(txNotes, value); }

    // When the value differs from the current one, stores it and sets the local description
    // to "technology: module"; an unchanged value leaves the local description as it is.
    void SetTechnology(std::string_view value);
    void SetModule(std::string_view value);

    // The texts of a new item.
    struct ItemTexts {
        std::string_view SerialNo;
        std::string_view MaterialNo;
        std::string_view Technology;
        std::string_view Module;
        std::string_view DOPDescr;
        std::string_view Notes;
    };
    // Replaces all seven texts with the item's, as setting each of them on an empty record
    // would (the local description is "technology: module" unless both are empty), in one
    // allocation instead of one per setter.
    void SetItemTexts(const ItemTexts& item);

    // The text the list filter searches: the ID in decimal followed directly by serial number,
    // material number, technology, module, local description, DOP description and notes.
    std::string SearchText() const;
    // Whether the search text holds `part` byte for byte (every text holds an empty part),
    // found without building the search text, so a filter over many records allocates and
    // copies nothing per record.
    bool SearchTextContains(std::string_view part) const;

    // Replaces all seven texts at once, as they are: a store's way of filling a record it
    // reads, which keeps the local description it finds.
    void AssignTexts(const TextViews& texts);

private:
    void SetText(TextField text, std::string_view value);
    // Replaces all seven texts with pieces joined: text i is made of the pieces from
    // pieceEnds[i - 1] (0 for the first text) up to pieceEnds[i].
    template <std::size_t PieceCount>
    void AssignPieces(const std::array<std::string_view, PieceCount>& pieces,
                      const std::array<std::uint8_t, kTextCount>& pieceEnds);
    // Replaces all seven texts with the item's, the local description made of its technology
    // and module joined by `separator`.
    void AssignDescribed(const ItemTexts& item, std::string_view separator);
    TextViews Texts() const;
    void RebuildLocalDescr();

    // The texts back to back; FEnds[i] is where text i ends. Empty texts need no block.
    std::array<std::uint32_t, kTextCount> FEnds{};
    std::unique_ptr<char[]> FBlock;
};

// A list of records read from the store; it owns its records.
using TOrmStockList = std::vector<TOrmStock>;
