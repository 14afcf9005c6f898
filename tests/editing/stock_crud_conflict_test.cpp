// Two copies of the program on one item: an edit, a delete or a switch of the active flag acts
// only on the item as the copy showed it; the other's change stays, the dialog opens again on
// it with what was typed, and every refusal says the store's own reason.

#include "dialogs/modal_result.h"
#include "editing/toggle_active.h"
#include "editing/ustock_crud.h"
#include "store/server/server_store.h"
#include "store/uData.h"
#include "support/find_widget.h"
#include "support/pg_probe.h"
#include "support/scripted_dialog_runner.h"
#include "support/server_database.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Statements run on a connection of their own that stays open, so what they begin is held.
using Behind = std::function<void(const std::string& sql)>;

template <typename Probe> Behind ProbeOn(const std::string& location) {
    auto probe = std::make_shared<Probe>(location);
    return [probe](const std::string& sql) { probe->Exec(sql); };
}

// How each copy of the program opens the one store they share, and how the table's rules are
// changed behind their backs.
struct SharedStore {
    const char* Name;
    // Where a new, empty store is, given a test's own folder.
    std::function<std::string(const std::string& folder)> Location;
    std::function<std::unique_ptr<TDataMan>(const std::string& location)> Open;
    std::function<Behind(const std::string& location)> Probe;
    // Takes the write lock of the item and keeps it; what gives it back.
    const char* HoldLock;
    const char* ReleaseLock;
    // Triggers that refuse every update and delete with a message of their own, and what
    // drops them.
    const char* RaiseTriggers;
    const char* DropRaiseTriggers;
    // Triggers that leave every row unwritten without an error, and what drops them.
    const char* SkipTriggers;
    const char* DropSkipTriggers;
    // The reason a write gives when it meets the held lock.
    const char* LockReason;
};

void PrintTo(const SharedStore& store, std::ostream* out) {
    *out << store.Name;
}

const SharedStore kSharedStores[] = {
    {"File", [](const std::string& folder) { return folder + "/stock.db"; },
     [](const std::string& file) { return std::make_unique<TDataMan>(file); }, ProbeOn<SqliteProbe>,
     "BEGIN IMMEDIATE;", "ROLLBACK;",
     "CREATE TRIGGER frozen_update BEFORE UPDATE ON Stock BEGIN "
     "SELECT RAISE(ABORT, 'updates are frozen for stock-taking'); END;"
     "CREATE TRIGGER frozen_delete BEFORE DELETE ON Stock BEGIN "
     "SELECT RAISE(ABORT, 'updates are frozen for stock-taking'); END;",
     "DROP TRIGGER frozen_update; DROP TRIGGER frozen_delete;",
     "CREATE TRIGGER skip_update BEFORE UPDATE ON Stock BEGIN SELECT RAISE(IGNORE); END;"
     "CREATE TRIGGER skip_delete BEFORE DELETE ON Stock BEGIN SELECT RAISE(IGNORE); END;",
     "DROP TRIGGER skip_update; DROP TRIGGER skip_delete;", "database is locked"},
    {"Server", [](const std::string&) { return NewServerDatabase(); },
     [](const std::string& server) {
         return std::make_unique<TDataMan>(std::make_unique<ServerStockStore>(server));
     },
     ProbeOn<PgProbe>, "BEGIN; SELECT 1 FROM Stock FOR UPDATE;", "ROLLBACK;",
     "CREATE FUNCTION frozen() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
     "RAISE EXCEPTION 'updates are frozen for stock-taking'; END $$;"
     "CREATE TRIGGER frozen BEFORE UPDATE OR DELETE ON Stock FOR EACH ROW "
     "EXECUTE FUNCTION frozen();",
     "DROP TRIGGER frozen ON Stock;",
     "CREATE FUNCTION skip() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$;"
     "CREATE TRIGGER skip BEFORE UPDATE OR DELETE ON Stock FOR EACH ROW EXECUTE FUNCTION skip();",
     "DROP TRIGGER skip ON Stock;", "another connection holds a lock on the record"},
};

const QString kChangedMeanwhile = "The item was changed by someone else since it was opened";

class StockCrudConflictTest : public ::testing::TestWithParam<SharedStore> {
public:
    // The line that tells of the other copy's change: the server names who made it and when,
    // the file does not keep that.
    QString ChangedMeanwhile() const {
        const std::string stamp = Other->ChangeStamp(Id);
        EXPECT_EQ(stamp.empty(), std::string(GetParam().Name) == "File") << stamp;
        return kChangedMeanwhile +
               (stamp.empty() ? QString()
                              : QStringLiteral(" (%1)").arg(QString::fromStdString(stamp))) +
               '.';
    }

    StockCrudConflictTest() : Location(GetParam().Location(Dir.Path())) {
        DataMan = GetParam().Open(Location);
        Other = GetParam().Open(Location);
        TOrmStock record;
        record.SetSerialNo("S1");
        record.SetMaterialNo("M1");
        record.SetNotes("as stored");
        record.IsActive = true;
        Id = Other->AddRecord(record);
    }
    ~StockCrudConflictTest() override { DataMan.reset(); }

    void ChangeByTheOther() {
        TOrmStock changed = Other->RetrieveRecord(Id);
        changed.SetNotes("changed by the other copy");
        ASSERT_TRUE(Other->UpdateRecord(changed, {"Notes"})) << Other->LastError();
    }

    TempDir Dir;
    std::string Location;
    std::unique_ptr<TDataMan> Other;
    ScriptedDialogRunner Runner;
    std::int64_t Id = 0;
    int ListReloads = 0;
};

// One guarded command on the item, `meanwhile` running once the command has shown the item
// and before it acts.
struct GuardedCommand {
    const char* Name;
    const char* Refused;
    // The result once the command was refused: Edit opens again and is cancelled here.
    int ResultWhenRefused;
    int (*Run)(StockCrudConflictTest& test, const std::function<void()>& meanwhile);
    // Whether the store shows the command's act.
    bool (*Acted)(const TOrmStock& stored);
};

int RunEdit(ScriptedDialogRunner& runner, std::int64_t id, int& reloads,
            const std::function<void()>& meanwhile) {
    runner.ModalAnswers.push_back([meanwhile](QDialog& dialog) {
        meanwhile();
        QLineEdit* serial = &FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo");
        serial->selectAll();
        QTest::keyClicks(serial, "S2");
        ClickButton(dialog, "sbtn_Ok");
    });
    runner.AnswerAndClick([](QDialog&) {}, "sbtn_Cancel");
    return TStock_CRUD::Edit(runner, nullptr, *DataMan, id, [&reloads] { ++reloads; });
}

const GuardedCommand kGuardedCommands[] = {
    {"Edit", "Error 102 - Record not updated - Aborting", mrCancel,
     [](StockCrudConflictTest& t, const std::function<void()>& meanwhile) {
         return RunEdit(t.Runner, t.Id, t.ListReloads, meanwhile);
     },
     [](const TOrmStock& stored) { return stored.SerialNo() == "S2"; }},
    {"ToggleActive", "Error 106 - Record not updated - Aborting", mrAbort,
     [](StockCrudConflictTest& t, const std::function<void()>& meanwhile) {
         // The item as the list showed it.
         const TOrmStock shown = DataMan->RetrieveRecord(t.Id);
         meanwhile();
         return ToggleActive(t.Runner, nullptr, *DataMan, t.Id, &shown);
     },
     [](const TOrmStock& stored) { return stored.ID != 0 && !stored.IsActive; }},
    {"Delete", "Error 104 - Record not updated - Aborting", mrAbort,
     [](StockCrudConflictTest& t, const std::function<void()>& meanwhile) {
         t.Runner.ModalAnswers.push_back([meanwhile](QDialog& dialog) {
             meanwhile();
             ClickButton(dialog, "sbtn_Ok");
         });
         return TStock_CRUD::Delete(t.Runner, nullptr, *DataMan, t.Id);
     },
     [](const TOrmStock& stored) { return stored.ID == 0; }},
};

TEST_P(StockCrudConflictTest, EachGuardedCommandActsOnlyOnTheItemAsItShowedIt) {
    for (const GuardedCommand& command : kGuardedCommands) {
        SCOPED_TRACE(command.Name);
        // The other copy changes the item meanwhile: nothing of this copy's is written.
        Runner.Messages.clear();
        ListReloads = 0;
        EXPECT_EQ(command.Run(*this, [this] { ChangeByTheOther(); }), command.ResultWhenRefused);
        EXPECT_EQ(Runner.Messages,
                  QStringList{QString::fromLatin1(command.Refused) + '\n' + ChangedMeanwhile()});
        const TOrmStock kept = Other->RetrieveRecord(Id);
        EXPECT_FALSE(command.Acted(kept));
        EXPECT_EQ(kept.SerialNo(), "S1");
        EXPECT_EQ(kept.Notes(), "changed by the other copy");
        EXPECT_TRUE(kept.IsActive);
        TOrmStock back = kept;
        back.SetNotes("as stored");
        ASSERT_TRUE(Other->UpdateRecord(back, {"Notes"}));
        Runner.ModalAnswers.clear();
    }
    for (const GuardedCommand& command : kGuardedCommands) {
        SCOPED_TRACE(command.Name);
        // The other copy only reads: the command acts.
        Runner.Messages.clear();
        EXPECT_EQ(command.Run(*this, [this] { Other->RetrieveRecord(Id); }), mrOk);
        EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join(" | ").toStdString();
        EXPECT_TRUE(command.Acted(Other->RetrieveRecord(Id)));
        Runner.ModalAnswers.clear();
    }
}

TEST_P(StockCrudConflictTest, AnEditThatMetAChangeOpensOnTheStoredItemWithWhatWasTypedBeside) {
    Runner.ModalAnswers.push_back([this](QDialog& dialog) {
        FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").setText("mine");
        FindOrStop<QLineEdit>(dialog, "lbledt_MaterialNo").setText("my M");
        TOrmStock changed = Other->RetrieveRecord(Id);
        changed.SetMaterialNo("their M");
        changed.SetNotes("their notes");
        ASSERT_TRUE(Other->UpdateRecord(changed));
        ClickButton(dialog, "sbtn_Ok");
    });
    Runner.ModalAnswers.push_back([this](QDialog& dialog) {
        EXPECT_EQ(ListReloads, 1) << "the list is reloaded before the dialog opens again";
        // The stored values, and what was typed beside each field the user changed.
        EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "S1");
        EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_MaterialNo").text(), "their M");
        EXPECT_EQ(FindOrStop<QPlainTextEdit>(dialog, "mmo_Notes").toPlainText(), "their notes");
        const struct {
            const char* Button;
            const char* Text; // null: not offered
        } offered[] = {
            {"sbtn_TypedSerialNo", "Yours: mine"},
            {"sbtn_TypedMaterialNo", "Yours: my M"},
            {"sbtn_TypedNotes", nullptr},
            {"sbtn_TypedIsActive", nullptr},
        };
        for (const auto& field : offered) {
            SCOPED_TRACE(field.Button);
            auto& button = FindOrStop<QPushButton>(dialog, field.Button);
            EXPECT_EQ(button.isVisible(), field.Text != nullptr);
            if (field.Text) {
                EXPECT_EQ(button.text(), field.Text);
                EXPECT_TRUE(dialog.rect().contains(button.geometry()));
            }
        }
        // The serial number typed is taken back; the other's material number stays.
        ClickButton(dialog, "sbtn_TypedSerialNo");
        EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "mine");
        ClickButton(dialog, "sbtn_Ok");
    });
    EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, Id, [this] { ++ListReloads; }), mrOk);
    EXPECT_EQ(Runner.Messages,
              QStringList{"Error 102 - Record not updated - Aborting\n" + ChangedMeanwhile()});
    const TOrmStock stored = Other->RetrieveRecord(Id);
    EXPECT_EQ(stored.SerialNo(), "mine");
    EXPECT_EQ(stored.MaterialNo(), "their M");
    EXPECT_EQ(stored.Notes(), "their notes");
}

TEST_P(StockCrudConflictTest, AnItemDeletedWhileTheDialogWasOpenIsNotUpdated) {
    Runner.ModalAnswers.push_back([this](QDialog& dialog) {
        ASSERT_TRUE(Other->DeleteRecord(Id));
        ClickButton(dialog, "sbtn_Ok");
    });
    EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, Id), mrAbort);
    EXPECT_EQ(Runner.Messages, QStringList{"Error 102 - Record not updated - Aborting\n"
                                           "no record with ID " +
                                           QString::number(Id)});
    auto records = Other->RetrieveRecords();
    ASSERT_TRUE(records);
    EXPECT_TRUE(records->empty());
}

// A refusal that is not someone else's change: each guarded command shows its numbered
// message and the store's own reason, and nothing changes; the edit dialog opens again with
// what was typed.
TEST_P(StockCrudConflictTest, EveryRefusalSaysTheStoresReason) {
    const struct {
        const char* Name;
        const char* Begin;
        const char* End;
        const char* Reason;
    } refusals[] = {
        {"a lock held past the wait", GetParam().HoldLock, GetParam().ReleaseLock,
         GetParam().LockReason},
        {"a trigger that raises", GetParam().RaiseTriggers, GetParam().DropRaiseTriggers,
         "updates are frozen for stock-taking"},
        {"a trigger that skips the row", GetParam().SkipTriggers, GetParam().DropSkipTriggers,
         "a trigger on the table left the record as it was"},
    };
    DataMan->SetBusyTimeout(std::chrono::milliseconds(50));
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.Name);
        const Behind behind = GetParam().Probe(Location);
        behind(refusal.Begin);
        for (const GuardedCommand& command : kGuardedCommands) {
            SCOPED_TRACE(command.Name);
            Runner.Messages.clear();
            Runner.ModalAnswers.clear();
            if (std::string(command.Name) == "Edit") {
                Runner.ModalAnswers.push_back([](QDialog& dialog) {
                    FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").setText("S2");
                    ClickButton(dialog, "sbtn_Ok");
                });
                Runner.AnswerAndClick(
                    [](QDialog& dialog) {
                        EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "S2");
                    },
                    "sbtn_Cancel");
                EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, Id), mrCancel);
                EXPECT_TRUE(Runner.ModalAnswers.empty());
            } else {
                EXPECT_EQ(command.Run(*this, [] {}), mrAbort);
            }
            ASSERT_EQ(Runner.Messages.size(), 1);
            EXPECT_TRUE(Runner.Messages[0].startsWith(QString::fromLatin1(command.Refused) + '\n'))
                << Runner.Messages[0].toStdString();
            EXPECT_TRUE(Runner.Messages[0].contains(refusal.Reason))
                << Runner.Messages[0].toStdString();
            EXPECT_FALSE(Runner.Messages[0].contains(kChangedMeanwhile));
        }
        behind(refusal.End);
        const TOrmStock kept = Other->RetrieveRecord(Id);
        EXPECT_EQ(kept.SerialNo(), "S1");
        EXPECT_TRUE(kept.IsActive);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, StockCrudConflictTest, ::testing::ValuesIn(kSharedStores),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
