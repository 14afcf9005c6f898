// Two copies of the program editing one item: the one who clicks Update last is told, and the
// other's change stays.

#include "dialogs/modal_result.h"
#include "editing/ustock_crud.h"
#include "store/server/server_store.h"
#include "store/uData.h"
#include "support/find_widget.h"
#include "support/scripted_dialog_runner.h"
#include "support/server_database.h"
#include "support/temp_dir.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// How each copy of the program opens the one store they share.
struct SharedStore {
    const char* Name;
    // Gives a function that opens one more connection to the same, new store.
    std::function<std::function<std::unique_ptr<TDataMan>()>(const std::string& folder)> Make;
};

void PrintTo(const SharedStore& store, std::ostream* out) {
    *out << store.Name;
}

const SharedStore kSharedStores[] = {
    {"File",
     [](const std::string& folder) {
         return [file = folder + "/stock.db"] { return std::make_unique<TDataMan>(file); };
     }},
    {"Server",
     [](const std::string&) {
         return [server = NewServerDatabase()] {
             return std::make_unique<TDataMan>(std::make_unique<ServerStockStore>(server));
         };
     }},
};

class StockCrudConflictTest : public ::testing::TestWithParam<SharedStore> {
protected:
    StockCrudConflictTest() : Open(GetParam().Make(Dir.Path())) {
        DataMan = Open();
        Other = Open();
        TOrmStock record;
        record.SetSerialNo("S1");
        record.SetNotes("as stored");
        record.IsActive = true;
        Id = Other->AddRecord(record);
    }
    ~StockCrudConflictTest() override { DataMan.reset(); }

    // Opens the edit dialog, lets `meanwhile` run while it is open, types a new serial number
    // and clicks Update.
    int EditWhile(const std::function<void()>& meanwhile) {
        Runner.ModalAnswers.push_back([meanwhile](QDialog& dialog) {
            meanwhile();
            QLineEdit* serial = &FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo");
            serial->selectAll();
            QTest::keyClicks(serial, "S2");
            ClickButton(dialog, "sbtn_Ok");
        });
        return TStock_CRUD::Edit(Runner, nullptr, Id);
    }

    TempDir Dir;
    std::function<std::unique_ptr<TDataMan>()> Open;
    std::unique_ptr<TDataMan> Other;
    ScriptedDialogRunner Runner;
    std::int64_t Id = 0;
};

TEST_P(StockCrudConflictTest, AnItemChangedWhileTheDialogWasOpenIsNotOverwritten) {
    const int result = EditWhile([this] {
        TOrmStock changed = Other->RetrieveRecord(Id);
        changed.SetNotes("changed by the other copy");
        ASSERT_TRUE(Other->UpdateRecord(changed, {"Notes"})) << Other->LastError();
    });
    EXPECT_EQ(result, mrAbort);
    // The server names who changed it; the file does not keep that.
    const std::string stamp = Other->ChangeStamp(Id);
    EXPECT_EQ(stamp.empty(), std::string(GetParam().Name) == "File") << stamp;
    EXPECT_EQ(Runner.Messages, QStringList{QString::fromStdString(
                                   "Error 102 - Record not updated - Aborting\n"
                                   "The item was changed by someone else since it was opened" +
                                   (stamp.empty() ? "" : " (" + stamp + ")") + ".")});
    const TOrmStock stored = Other->RetrieveRecord(Id);
    EXPECT_EQ(stored.SerialNo(), "S1");
    EXPECT_EQ(stored.Notes(), "changed by the other copy");
}

TEST_P(StockCrudConflictTest, AnItemUnchangedMeanwhileIsUpdated) {
    // The other copy only reads.
    EXPECT_EQ(EditWhile([this] { EXPECT_EQ(Other->RetrieveRecord(Id).Notes(), "as stored"); }),
              mrOk);
    EXPECT_TRUE(Runner.Messages.isEmpty());
    const TOrmStock stored = Other->RetrieveRecord(Id);
    EXPECT_EQ(stored.SerialNo(), "S2");
    EXPECT_EQ(stored.Notes(), "as stored");
}

TEST_P(StockCrudConflictTest, AnItemDeletedWhileTheDialogWasOpenIsNotUpdated) {
    EXPECT_EQ(EditWhile([this] { ASSERT_TRUE(Other->DeleteRecord(Id)); }), mrAbort);
    EXPECT_EQ(Runner.Messages, QStringList{"Error 102 - Record not updated - Aborting"});
    auto records = Other->RetrieveRecords();
    ASSERT_TRUE(records);
    EXPECT_TRUE(records->empty());
}

// The edit dialog's status line names who changed the item last and when, on the server; the
// file keeps no such thing and the line stays hidden.
TEST_P(StockCrudConflictTest, TheEditDialogTellsWhoChangedTheItemLast) {
    const std::string stamp = Other->ChangeStamp(Id);
    EXPECT_EQ(stamp.empty(), std::string(GetParam().Name) == "File") << stamp;
    Runner.ModalAnswers.push_back([&stamp](QDialog& dialog) {
        const QLabel& line = FindOrStop<QLabel>(dialog, "lbl_ChangeStamp");
        EXPECT_EQ(line.isVisible(), !stamp.empty());
        if (!stamp.empty()) {
            EXPECT_EQ(line.text().toStdString(), "C" + stamp.substr(1));
            EXPECT_TRUE(line.text().startsWith("Changed by ")) << line.text().toStdString();
        }
        ClickButton(dialog, "sbtn_Cancel");
    });
    EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, Id), mrCancel);
}

INSTANTIATE_TEST_SUITE_P(Stores, StockCrudConflictTest, ::testing::ValuesIn(kSharedStores),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
