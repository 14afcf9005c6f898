#pragma once

#include "store/uData.h"
#include "support/temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

// A kind of store the contract cases run against: its name in the test names, and how a
// fresh, empty store of that kind is opened (`folder` is a test's own temporary folder).
struct StoreKind {
    const char* Name;
    std::function<std::unique_ptr<TDataMan>(const std::string& folder)> Open;
};

inline void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.Name;
}

// What every store behind the data manager does alike. A kind of store joins the cases with
// one line: INSTANTIATE_TEST_SUITE_P(Kind, StockStoreContract, ::testing::Values(kind),
// StockStoreContract::KindName).
class StockStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    TDataMan& Store() {
        if (!FStore) {
            FStore = GetParam().Open(FDir.Path());
        }
        return *FStore;
    }

public:
    static std::string KindName(const ::testing::TestParamInfo<StoreKind>& info) {
        return info.param.Name;
    }

private:
    TempDir FDir;
    std::unique_ptr<TDataMan> FStore;
};

inline TOrmStock MakeRecord(const std::string& serial, bool active = true) {
    TOrmStock record;
    record.SetSerialNo(serial);
    record.IsActive = active;
    return record;
}
