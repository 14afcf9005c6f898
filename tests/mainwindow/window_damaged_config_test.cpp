// The program over a config.ini that is binary garbage, huge or has its section twice: it
// starts with a column order it can stand behind, and says so when it could not read the file.

#include "mainwindow/window_fixture.h"

#include <QHeaderView>
#include <QTableView>

namespace {

std::vector<int> ShownOrder(QTableView* grid) {
    std::vector<int> order;
    for (int position = 0; position < 10; ++position) {
        order.push_back(grid->horizontalHeader()->logicalIndex(position));
    }
    return order;
}

const std::vector<int> kIndexOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<int> kDeclaredOrder = {0, 1, 2, 3, 4, 5, 9, 6, 7, 8};

struct DamagedConfig {
    const char* Name;
    std::string Bytes;
    std::vector<int> Order;
    // A part of the message shown at start; none when nothing is shown.
    const char* Message = nullptr;
};

TEST_F(WindowTest, ADamagedConfigLeavesAUsableColumnOrderAndTheProgramStarts) {
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        garbage += static_cast<char>((i * 131) % 256);
    }
    const DamagedConfig configs[] = {
        {"binary garbage", garbage + "\r\n[ColumnOrder\x00]\r\n0=\xFF" + garbage, kIndexOrder},
        {"huge", "[ColumnOrder]\r\n0=9\r\n" + std::string(5 * 1024 * 1024, ';'), kDeclaredOrder,
         "too large"},
        {"the section twice, the first counts",
         "[ColumnOrder]\r\n0=9\r\n[Other]\r\n[columnorder]\r\n0=0\r\n1=9\r\n",
         {1, 2, 3, 4, 5, 6, 7, 8, 0, 9}},
    };
    Seed({{"A"}});
    for (const DamagedConfig& config : configs) {
        SCOPED_TRACE(config.Name);
        WriteTextFile(Dir.File("config.ini"), config.Bytes);
        Runner.Messages.clear();
        Open();
        EXPECT_EQ(ShownSerials(), std::vector<std::string>{"A"});
        EXPECT_EQ(ShownOrder(Grid()), config.Order);
        if (config.Message == nullptr) {
            EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join(" | ").toStdString();
        } else {
            ASSERT_EQ(Runner.Messages.size(), 1);
            EXPECT_TRUE(Runner.Messages[0].contains("config.ini"));
            EXPECT_TRUE(Runner.Messages[0].contains(config.Message))
                << Runner.Messages[0].toStdString();
        }
        Window.reset();
    }
}

} // namespace
