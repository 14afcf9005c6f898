#pragma once

#include "list/stock_list_model.h"
#include "list/uSortObj.h"
#include "store/ustock_model.h"

#include <cstdint>
#include <string>
#include <vector>

// The fields a list test sets; the rest stay empty.
struct RecordFields {
    std::int64_t ID = 0;
    std::string SerialNo = {};
    std::string MaterialNo = {};
    std::string Technology = {};
    std::string Notes = {};
    bool IsActive = true;
    std::int64_t Quantity = 0;
};

// One sort criterion as a test writes it.
struct Criterion {
    int Column;
    TSortState State;
    bool operator==(const Criterion&) const = default;
};

TOrmStock MakeStock(const RecordFields& fields);
TOrmStockList MakeStockList(const std::vector<RecordFields>& rows);

// The IDs of the model's visible rows, top to bottom.
std::vector<std::int64_t> VisibleIds(const StockListModel& model);
