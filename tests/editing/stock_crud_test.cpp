/*
 * Runs the add, edit, delete and toggle-active operations on stock records against a real SQLite
 * store in a temporary directory, with a script in place of the user. A test queues dialog answers
 * in Runner, calls the operation, and then checks the returned modal result, the messages Runner
 * collected and the record read back through the global DataMan. Answers have to be queued before
 * the call, because the operation shows its dialog and returns its result within that one call.
 * SqliteProbe works on the same stock.db by plain SQL, to plant triggers, break the table or
 * insert rows that the dialogs would not produce.
 */
#include "editing/toggle_active.h"
#include "editing/ustock_crud.h"

#include "dialogs/modal_result.h"
#include "editing/quantity_edit.h"
#include "store/uData.h"
#include "support/find_widget.h"
#include "support/scripted_dialog_runner.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Replaces the text of an edit by typing, as a user would.
void Retype(QWidget* edit, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        // Selecting everything first makes the Delete below clear the whole text, wherever the
        // cursor stood.
        line->selectAll();
    } else if (auto* box = qobject_cast<QComboBox*>(edit)) {
        // An editable combo box keeps its text in an inner line edit, so both the selection and
        // the keys have to go there. A box that is not editable has no line edit and cannot be
        // passed in.
        box->lineEdit()->selectAll();
        edit = box->lineEdit();
    }
    // Delete is a separate step because an empty text sends no keys at all: Retype(edit,
    // QString()) relies on this key alone to empty the field.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Gives each test its own directory and its own store. The global DataMan lives exactly as long as
// the fixture, so tests share no records.
class StockCrudTest : public ::testing::Test {
protected:
    // The store is made in the body, after the members are built, so the working directory is
    // already the temporary one when stock.db is opened there.
    StockCrudTest() : Inside(Dir.Path()) { DataMan = std::make_unique<TDataMan>(); }
    // The destructor body runs before the members are destroyed, so the store is released while
    // its directory still exists and is still the current one.
    ~StockCrudTest() override { DataMan.reset(); }

    // Puts a record in without any dialog and returns the ID the store gave it. Quantity counts
    // ten-thousandths, so the default of 10000 stands for 1.
    std::int64_t Store(const std::string& serial, const std::string& technology,
                       const std::string& module, std::int64_t quantity = 10000) {
        TOrmStock record;
        record.SetSerialNo(serial);
        record.SetTechnology(technology);
        record.SetModule(module);
        record.IsActive = true;
        record.Quantity = quantity;
        return DataMan->AddRecord(record);
    }

    std::size_t RecordCount() const { return DataMan->RetrieveRecords()->size(); }

    // The order of declaration matters: Inside is built from Dir.Path(), so Dir has to come first,
    // and on the way out Inside is undone before Dir goes.
    TempDir Dir;
    WorkingDirectory Inside;
    ScriptedDialogRunner Runner;
};

using Entry = std::function<int(DialogRunner&, std::int64_t)>;

// One operation that takes a record ID, with the messages it should give. Trigger is the SQLite
// trigger timing that makes its write fail. Name is more than a label: ShowsDialog and the refusal
// test compare it to choose what to expect, so a renamed entry needs those comparisons changed
// too.
struct EntryCase {
    const char* Name;
    Entry Call;
    const char* NotFound;
    const char* Refused;
    const char* Trigger;
};

// The lambdas capture nothing and dereference DataMan when called, so this table can be built
// before a fixture has created the store.
const EntryCase kEntries[] = {
    {"Edit",
     [](DialogRunner& r, std::int64_t id) { return TStock_CRUD::Edit(r, nullptr, *DataMan, id); },
     "Error 101 - Record not found - Aborting", "Error 102 - Record not updated - Aborting",
     "BEFORE UPDATE"},
    {"Delete",
     [](DialogRunner& r, std::int64_t id) { return TStock_CRUD::Delete(r, nullptr, *DataMan, id); },
     "Error 103 - Record not found - Aborting", "Error 104 - Record not updated - Aborting",
     "BEFORE DELETE"},
    {"ToggleActive",
     [](DialogRunner& r, std::int64_t id) { return ToggleActive(r, nullptr, *DataMan, id); },
     "Error 105 - Record not found - Aborting", "Error 106 - Record not updated - Aborting",
     "BEFORE UPDATE"},
};

// Tells whether an answer has to be queued for the entry. Toggling runs without a dialog, so an
// answer queued for it would stay in Runner and be taken by a later call.
bool ShowsDialog(const EntryCase& entry) {
    return std::string(entry.Name) != "ToggleActive";
}

TEST_F(StockCrudTest, IdZeroIsIgnoredAndAMissingRecordAborts) {
    const std::int64_t id = Store("S1", "T", "M");
    for (const auto& entry : kEntries) {
        SCOPED_TRACE(entry.Name);
        // The checks compare the whole message list, so what the previous entry left has to go
        // first.
        Runner.Messages.clear();
        EXPECT_EQ(entry.Call(Runner, 0), mrIgnore);
        EXPECT_TRUE(Runner.Messages.isEmpty());
        // Just one record is stored, so the ID after it is sure to be absent.
        EXPECT_EQ(entry.Call(Runner, id + 1), mrAbort);
        EXPECT_EQ(Runner.Messages, QStringList{QString::fromLatin1(entry.NotFound)});
    }
    // Checked once after the loop: none of the six calls may have opened a dialog, as the record
    // is looked up before there is anything to show.
    EXPECT_TRUE(Runner.ModalTitles.isEmpty());
    EXPECT_EQ(RecordCount(), 1u);
    EXPECT_TRUE(DataMan->RetrieveRecord(id).IsActive);
}

// Makes the database itself refuse the write. Edit reopens its dialog after the refusal and so
// ends by Cancel with mrCancel, while Delete and ToggleActive give up with mrAbort. All three show
// their own message, a line break and the trigger's text.
TEST_F(StockCrudTest, AStoreRefusalShowsItsMessageAndTheStoresReason) {
    const std::int64_t id = Store("S1", "T", "M");
    SqliteProbe probe(Dir.File("stock.db"));
    for (const auto& entry : kEntries) {
        SCOPED_TRACE(entry.Name);
        Runner.Messages.clear();
        // RAISE(ABORT) undoes the statement and hands its text back as the error. The trigger has
        // the same name in each pass, so it has to be dropped at the end of the pass or the next
        // CREATE would fail.
        probe.Exec(std::string("CREATE TRIGGER refuse ") + entry.Trigger +
                   " ON Stock BEGIN SELECT RAISE(ABORT, 'frozen for stock-taking'); END;");
        const bool edit = std::string(entry.Name) == "Edit";
        if (ShowsDialog(entry)) {
            // For Edit the typed 7 is what the reopened dialog must still show. For Delete it has
            // no bearing on the outcome.
            Runner.AnswerAndClick(
                [](QDialog& dialog) { Retype(Find<QLineEdit>(dialog, "jfedt_Quantity"), "7"); },
                "sbtn_Ok");
        }
        if (edit) {
            // A refused update opens the dialog again with what was typed.
            Runner.AnswerAndClick(
                [](QDialog& dialog) {
                    EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "jfedt_Quantity").text(), "7");
                },
                "sbtn_Cancel");
        }
        EXPECT_EQ(entry.Call(Runner, id), edit ? mrCancel : mrAbort);
        EXPECT_EQ(Runner.Messages,
                  QStringList{QString::fromLatin1(entry.Refused) + "\nfrozen for stock-taking"});
        // Proves that the dialog opened as often as scripted: twice for Edit, once for Delete and
        // not at all for ToggleActive.
        EXPECT_TRUE(Runner.ModalAnswers.empty());
        probe.Exec("DROP TRIGGER refuse;");
    }
    const TOrmStock kept = DataMan->RetrieveRecord(id);
    EXPECT_EQ(kept.ID, id);
    EXPECT_TRUE(kept.IsActive);
    EXPECT_EQ(kept.Quantity, 10000);
}

TEST_F(StockCrudTest, ARecordThatCannotBeReadIsNotCalledMissing) {
    Store("S1", "T", "M");
    // With the table renamed, the read itself fails, which must be told apart from a read that
    // finds no row.
    SqliteProbe(Dir.File("stock.db")).Exec("ALTER TABLE Stock RENAME TO Gone;");
    for (const auto& entry : kEntries) {
        SCOPED_TRACE(entry.Name);
        Runner.Messages.clear();
        EXPECT_EQ(entry.Call(Runner, 1), mrAbort);
        // Stops here on a wrong count, since Messages[0] below needs an element to exist.
        ASSERT_EQ(Runner.Messages.size(), 1);
        QString notRead = QString::fromLatin1(entry.NotFound);
        // Derives the expected text from the table: "Error 101 - Record not found - Aborting"
        // becomes "Error 101 - Record not read - Aborting", followed by SQLite's reason.
        notRead.replace("not found", "not read");
        EXPECT_EQ(Runner.Messages[0], notRead + "\nno such table: Stock");
    }
    EXPECT_TRUE(Runner.ModalTitles.isEmpty());
}

TEST_F(StockCrudTest, AnAddTheStoreRefusesKeepsTheDialogOpenWithWhatWasTyped) {
    SqliteProbe probe(Dir.File("stock.db"));
    // The WHEN clause limits the refusal to the serial number 'bad', so the corrected 'good'
    // passes while the trigger is still in place.
    probe.Exec("CREATE TRIGGER refuse BEFORE INSERT ON Stock WHEN NEW.SerialNo = 'bad' "
               "BEGIN SELECT RAISE(ABORT, 'no bad serials'); END;");
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            Retype(Find<QLineEdit>(dialog, "lbledt_SerialNo"), "bad");
            Retype(Find<QLineEdit>(dialog, "lbledt_MaterialNo"), "M-1");
        },
        "sbtn_Ok");
    // The dialog opens again on what was typed; the user mends the serial number.
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "bad");
            EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_MaterialNo").text(), "M-1");
            Retype(Find<QLineEdit>(dialog, "lbledt_SerialNo"), "good");
        },
        "sbtn_Ok");
    // This single call uses up both answers: the first OK is refused and reopens the dialog, the
    // second one stores the record. The result is therefore mrOk although a message was shown.
    EXPECT_EQ(TStock_CRUD::Add(Runner, nullptr, *DataMan), mrOk);
    EXPECT_EQ(Runner.Messages,
              QStringList{"Error 100 - Record not added - Aborting\nno bad serials"});
    const auto records = DataMan->RetrieveRecords();
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->front().SerialNo(), "good");
    EXPECT_EQ(records->front().MaterialNo(), "M-1");

    // Cancel after a refusal stores nothing.
    Runner.Messages.clear();
    Runner.AnswerAndClick(
        [](QDialog& dialog) { Retype(Find<QLineEdit>(dialog, "lbledt_SerialNo"), "bad"); },
        "sbtn_Ok");
    Runner.AnswerAndClick([](QDialog&) {}, "sbtn_Cancel");
    EXPECT_EQ(TStock_CRUD::Add(Runner, nullptr, *DataMan), mrCancel);
    EXPECT_EQ(Runner.Messages.size(), 1);
    EXPECT_EQ(RecordCount(), 1u);
}

// Compares two ways of getting empty lookup lists. An empty table gives no message; a dropped
// table gives one message for each of the two lookups, and the dialog opens all the same.
TEST_F(StockCrudTest, LookupMessagesOnlyWhenTheLookupFails) {
    Runner.AnswerAndClick([](QDialog&) {}, "sbtn_Cancel");
    EXPECT_EQ(TStock_CRUD::Add(Runner, nullptr, *DataMan), mrCancel);
    EXPECT_TRUE(Runner.Messages.isEmpty()) << "an empty store is no failure";

    SqliteProbe probe(Dir.File("stock.db"));
    probe.Exec("DROP TABLE Stock;");
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(FindOrStop<QComboBox>(dialog, "cbobx_Technology").count(), 0);
            EXPECT_EQ(FindOrStop<QComboBox>(dialog, "cbobx_Module").count(), 0);
        },
        "sbtn_Ok");
    // OK on the dropped table fails as well and reopens the dialog, so a second answer is needed
    // to leave it.
    Runner.AnswerAndClick([](QDialog&) {}, "sbtn_Cancel");
    EXPECT_EQ(TStock_CRUD::Add(Runner, nullptr, *DataMan), mrCancel);
    // The order is that of the work: both lookups load before the dialog is answered, then the
    // insert fails. With exactly three messages, the reopened dialog must not have reported the
    // lookups a second time.
    EXPECT_EQ(Runner.Messages, (QStringList{"Error loading category 1 lookup\nno such table: Stock",
                                            "Error loading category 2 lookup\nno such table: Stock",
                                            "Error 100 - Record not added - Aborting\n"
                                            "no such table: Stock"}));
}

TEST_F(StockCrudTest, AddWithDefaultsStoresAnEmptyActiveRecordOfOne) {
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "New Stock");
            EXPECT_EQ(FindOrStop<QPushButton>(dialog, "sbtn_Ok").text(), "Add");
            EXPECT_EQ(FindOrStop<QPushButton>(dialog, "sbtn_Cancel").text(), "Cancel");
            EXPECT_EQ(dialog.focusWidget(), Find<QLineEdit>(dialog, "lbledt_SerialNo"));
        },
        "sbtn_Ok");
    EXPECT_EQ(TStock_CRUD::Add(Runner, nullptr, *DataMan), mrOk);
    const auto records = DataMan->RetrieveRecords();
    ASSERT_EQ(records->size(), 1u);
    const TOrmStock& added = records->front();
    // With the text fields left empty, the search text comes down to the ID alone.
    EXPECT_EQ(added.SearchText(), std::to_string(added.ID));
    // The untouched quantity is 1, held as 10000 ten-thousandths.
    EXPECT_EQ(added.Quantity, 10000);
    EXPECT_TRUE(added.IsActive);
    EXPECT_FALSE(added.PrintFlag);
    // With neither technology nor module there must be no leftover ": " separator.
    EXPECT_EQ(added.LocalDescr(), "");
}

TEST_F(StockCrudTest, AddOffersSortedLookupsAndStoresTypedValues) {
    // The technologies go in out of order, to show that the list is sorted. The third record has
    // an empty module, which must not become a list item, so the module box has two items from
    // three records.
    Store("S1", "b", "Z");
    Store("S2", "A", "y");
    Store("S3", "c", "");
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            QComboBox* technology = &FindOrStop<QComboBox>(dialog, "cbobx_Technology");
            QComboBox* module = &FindOrStop<QComboBox>(dialog, "cbobx_Module");
            QStringList items;
            for (int i = 0; i < technology->count(); ++i) {
                items << technology->itemText(i);
            }
            EXPECT_EQ(items, (QStringList{"A", "b", "c"}));
            EXPECT_EQ(module->count(), 2);
            EXPECT_EQ(technology->currentText(), "");
            Retype(technology, "New");
            // By default, Return in an editable QComboBox appends the typed text to its items. The
            // count staying at three shows that this does not happen here.
            QTest::keyClick(technology->lineEdit(), Qt::Key_Return);
            EXPECT_EQ(technology->count(), 3) << "a typed value is not added to the list";
            Retype(module, "Mod");
            Retype(Find<QLineEdit>(dialog, "lbledt_SerialNo"), "S4");
            auto* notes = Find<QPlainTextEdit>(dialog, "mmo_Notes");
            QTest::keyClicks(notes, "one");
            QTest::keyClick(notes, Qt::Key_Return);
            QTest::keyClicks(notes, "two");
            // Shift+Return puts a line separator in the text rather than a new paragraph. Both
            // have to be stored as CR LF, and the last Return has to survive as a trailing line
            // break.
            QTest::keyClick(notes, Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(notes, "three");
            QTest::keyClick(notes, Qt::Key_Return);
            // The comma groups thousands and the fifth decimal is more than the record holds:
            // 1234.56785 is 12345678.5 ten-thousandths, and 12345678 is what must be stored.
            Retype(Find<QLineEdit>(dialog, "jfedt_Quantity"), "1,234.56785");
        },
        "sbtn_Ok");
    EXPECT_EQ(TStock_CRUD::Add(Runner, nullptr, *DataMan), mrOk);
    // The three records stored above have the IDs 1 to 3, so the added one is 4.
    const TOrmStock added = DataMan->RetrieveRecord(4);
    EXPECT_EQ(added.SerialNo(), "S4");
    EXPECT_EQ(added.Technology(), "New");
    EXPECT_EQ(added.Module(), "Mod");
    EXPECT_EQ(added.LocalDescr(), "New: Mod");
    EXPECT_EQ(added.Notes(), "one\r\ntwo\r\nthree\r\n") << "Shift+Enter is a line break too";
    EXPECT_EQ(added.Quantity, 12345678);
}

// Technology and Module complete inline from their lists whatever the case typed, in the
// list's spelling; Backspace or another key refuses the completion. Enter first takes a
// completion, then presses Add; a click on Add takes the text as it stands, completion included.
TEST_F(StockCrudTest, LookupBoxesCompleteInlineIgnoringCase) {
    Store("S1", "Hydraulics", "Valve Block");
    Store("S2", "Pneumatics", "valve Seat");
    // One way of typing into a lookup box: the text, an optional further key, how the dialog is
    // closed, and the value that must end up in the record.
    struct Typing {
        const char* Box;
        const char* Typed;
        Qt::Key Then; // Qt::Key_unknown: nothing more
        bool ByClick; // else by Enter
        const char* Stored;
    };
    // "hyd" is stored as "Hydraulics", "Hx" matches nothing and stays, and "valve s" passes over
    // "Valve Block" to reach "valve Seat". The order counts, because each pass adds a record whose
    // values join the lists: after the Backspace case "Hyd" is an entry itself, so a later case
    // typing it would have two candidates.
    const Typing cases[] = {
        {"cbobx_Technology", "Hyd", Qt::Key_unknown, false, "Hydraulics"},
        {"cbobx_Technology", "hyd", Qt::Key_unknown, true, "Hydraulics"},
        {"cbobx_Technology", "PNEU", Qt::Key_unknown, false, "Pneumatics"},
        {"cbobx_Technology", "Hyd", Qt::Key_Backspace, false, "Hyd"},
        {"cbobx_Technology", "Hx", Qt::Key_unknown, true, "Hx"},
        {"cbobx_Module", "valve s", Qt::Key_unknown, true, "valve Seat"},
        {"cbobx_Module", "VALVE B", Qt::Key_unknown, false, "Valve Block"},
    };
    for (const Typing& c : cases) {
        SCOPED_TRACE(std::string(c.Box) + " " + c.Typed);
        // Pushed directly rather than through AnswerAndClick, because the answer closes the dialog
        // itself, by key or by click. Capturing c by reference is fine here, as the Add call in
        // the same pass runs the answer.
        Runner.ModalAnswers.push_back([&c](QDialog& dialog) {
            QLineEdit* line = FindOrStop<QComboBox>(dialog, c.Box).lineEdit();
            QTest::keyClicks(line, QString::fromLatin1(c.Typed));
            if (c.Then != Qt::Key_unknown) {
                QTest::keyClick(line, c.Then);
            }
            if (c.ByClick) {
                ClickButton(dialog, "sbtn_Ok");
                return;
            }
            // An offered completion shows as selected text. This has to be read before Return is
            // pressed, since taking the completion clears the selection.
            const bool completing = line->hasSelectedText();
            QTest::keyClick(line, Qt::Key_Return);
            if (completing) {
                EXPECT_TRUE(dialog.isVisible()) << "Enter first takes the completion";
                EXPECT_FALSE(line->hasSelectedText());
                QTest::keyClick(line, Qt::Key_Return);
            }
            EXPECT_FALSE(dialog.isVisible()) << "Enter presses Add";
        });
        // Stops on failure, because back() would then return the record of an earlier pass and the
        // comparison would mislead.
        ASSERT_EQ(TStock_CRUD::Add(Runner, nullptr, *DataMan), mrOk);
        const TOrmStock added = DataMan->RetrieveRecords()->back();
        EXPECT_EQ(std::string(c.Box) == "cbobx_Module" ? added.Module() : added.Technology(),
                  c.Stored);
    }
}

// Starts from one row with values a careless round trip would change: inactive but with the print
// flag set, four decimals in the quantity, and a local description that is not "T: X".
class StockCrudEditTest : public StockCrudTest {
protected:
    StockCrudEditTest() {
        SqliteProbe probe(Dir.File("stock.db"));
        // The notes hold a CR LF and end in char(160), a no-break space. Qt's plain text
        // conversion turns that into an ordinary space, so writing the memo's text back would
        // alter notes nobody touched.
        probe.Exec("INSERT INTO Stock (SerialNo, MaterialNo, Technology, Module, LocalDescr, "
                   "DOPDescr, Notes, IsActive, PrintFlag, Quantity) VALUES ('S', 'M', 'T', 'X', "
                   "'Old', 'D', 'a' || char(13, 10) || 'b' || char(160), 0, 1, 1.2345);");
        // The first row of a fresh table gets the ID 1. Before is read through the store, so later
        // comparisons are between two records read the same way.
        Id = 1;
        Before = DataMan->RetrieveRecord(Id);
    }

    void ExpectStoredAsBefore() {
        const TOrmStock now = DataMan->RetrieveRecord(Id);
        EXPECT_EQ(now.SearchText(), Before.SearchText());
        EXPECT_EQ(now.IsActive, Before.IsActive);
        EXPECT_EQ(now.PrintFlag, Before.PrintFlag);
        EXPECT_EQ(now.Quantity, Before.Quantity);
    }

    std::int64_t Id = 0;
    TOrmStock Before;
};

TEST_F(StockCrudEditTest, EditUntouchedStoresTheRecordUnchanged) {
    // Confirms the scale first: the column holds 1.2345 and the record 12345.
    ASSERT_EQ(Before.Quantity, 12345);
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Edit Stock");
            EXPECT_EQ(FindOrStop<QPushButton>(dialog, "sbtn_Ok").text(), "Update");
            EXPECT_EQ(dialog.focusWidget(), Find<QLineEdit>(dialog, "lbledt_SerialNo"));
            EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "jfedt_Quantity").text(), "1.2345");
            EXPECT_FALSE(FindOrStop<QCheckBox>(dialog, "chbx_IsActive").isChecked());
        },
        "sbtn_Ok");
    EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, Id), mrOk);
    ExpectStoredAsBefore();
}

TEST_F(StockCrudEditTest, TheLookupListsOpenAtTheRecordsOwnValues) {
    // These values put the edited record's own in the middle: A, T, U for the technology and W, X,
    // Y for the module. Index 1 then cannot be mistaken for a list that simply opens at its first
    // item.
    Store("S2", "A", "W");
    Store("S3", "U", "Y");
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            for (const auto& [name, value] :
                 {std::pair{"cbobx_Technology", "T"}, std::pair{"cbobx_Module", "X"}}) {
                SCOPED_TRACE(name);
                auto* box = Find<QComboBox>(dialog, name);
                ASSERT_EQ(box->count(), 3);
                EXPECT_EQ(box->currentIndex(), 1);
                EXPECT_EQ(box->currentText(), value);
                box->showPopup();
                EXPECT_EQ(box->view()->currentIndex().row(), 1) << "the list opens at the value";
                // The popup has to be closed again, or it would still be open over the dialog when
                // OK is clicked.
                box->hidePopup();
            }
        },
        "sbtn_Ok");
    EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, Id), mrOk);
    ExpectStoredAsBefore();
}

// Texts an import stores byte for byte: bytes that are not UTF-8, a text longer than a line
// edit's usual limit, notes with a lone LF, a local description that does not follow from the
// technology and module.
class StockCrudHostileTextTest : public StockCrudTest {
protected:
    StockCrudHostileTextTest() {
        SqliteProbe probe(Dir.File("stock.db"));
        // CAST from a blob to TEXT keeps the bytes as they are. FF and FE cannot occur in UTF-8,
        // and C3 opens a two-byte sequence that does not follow. The printf call repeats 'd' 40000
        // times, more than the 32767 characters a QLineEdit accepts by default.
        probe.Exec("INSERT INTO Stock (SerialNo, MaterialNo, Technology, Module, LocalDescr, "
                   "DOPDescr, Notes, IsActive, PrintFlag, Quantity) VALUES (CAST(X'53FF4E' AS "
                   "TEXT), 'M', CAST(X'54C3' AS TEXT), 'X', 'kept', printf('%.40000c', 'd'), "
                   "'a' || char(10) || 'b' || char(13) || CAST(X'FE' AS TEXT), 1, 0, 2);");
        Before = DataMan->RetrieveRecord(1);
    }

    TOrmStock Before;
};

TEST_F(StockCrudHostileTextTest, EditWritesUntouchedFieldsBackByteForByte) {
    ASSERT_EQ(Before.SerialNo(), "S\xFFN");
    ASSERT_EQ(Before.DOPDescr().size(), 40000u);
    // One field is changed so that there is something to store. The other texts could not survive
    // a trip through QString, where invalid bytes become U+FFFD, so their equality below shows
    // that untouched fields keep the value read from the store.
    Runner.AnswerAndClick(
        [](QDialog& dialog) { Retype(Find<QLineEdit>(dialog, "lbledt_MaterialNo"), "M2"); },
        "sbtn_Ok");
    EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, 1), mrOk);
    const TOrmStock now = DataMan->RetrieveRecord(1);
    EXPECT_EQ(now.MaterialNo(), "M2");
    EXPECT_EQ(now.SerialNo(), Before.SerialNo());
    EXPECT_EQ(now.Technology(), Before.Technology());
    EXPECT_EQ(now.Module(), Before.Module());
    EXPECT_EQ(now.LocalDescr(), "kept");
    EXPECT_TRUE(now.DOPDescr() == Before.DOPDescr()) << "no text is cut";
    EXPECT_EQ(now.Notes(), Before.Notes());
    EXPECT_EQ(now.IsActive, Before.IsActive);
    EXPECT_EQ(now.PrintFlag, Before.PrintFlag);
    EXPECT_EQ(now.Quantity, Before.Quantity);
}

// Numbers and flags the record cannot hold as stored: a quantity finer than four decimals or
// beyond the record's range, a missing flag. Edited only in Serial No., each keeps its stored
// value and type.
TEST_F(StockCrudTest, EditWritesUntouchedNumbersAndFlagsBackAsStored) {
    // Values is spliced into the INSERT as SQL, in the order IsActive, PrintFlag, Quantity. Kept
    // is what the query below must give both before and after the edit.
    struct StoredRow {
        const char* Values;
        const char* Kept;
    };
    // Counted in ten-thousandths, 1.23456789 is not a whole number and 1e300 is far beyond 64
    // bits. Writing either back from the record would change it, and a NULL flag would become 0 or
    // 1.
    const StoredRow rows[] = {
        {"1, 0, 1.23456789", "1|0|1.23456789|real"},
        {"1, NULL, 2", "1|NULL|2.0|real"},
        {"NULL, 1, 1e300", "NULL|1|1.0e+300|real"},
    };
    // Joining with NULL gives NULL in SQL, so the flags go through IFNULL to keep the rest of the
    // line readable. The type is included because equal numbers may be stored as integer or real.
    const std::string kept =
        "IFNULL(IsActive, 'NULL') || '|' || IFNULL(PrintFlag, 'NULL') || '|' || "
        "Quantity || '|' || typeof(Quantity)";
    SqliteProbe probe(Dir.File("stock.db"));
    for (const StoredRow& row : rows) {
        SCOPED_TRACE(row.Values);
        probe.Exec("DELETE FROM Stock; INSERT INTO Stock (SerialNo, IsActive, PrintFlag, "
                   "Quantity) VALUES ('S', " +
                   std::string(row.Values) + ");");
        // Rows are deleted and inserted again in each pass, so the ID is read back rather than
        // taken to be 1.
        const std::string id = probe.Value("SELECT ID FROM Stock;");
        ASSERT_EQ(probe.Value("SELECT " + kept + " FROM Stock;"), row.Kept);
        Runner.AnswerAndClick(
            [](QDialog& dialog) { Retype(Find<QLineEdit>(dialog, "lbledt_SerialNo"), "S2"); },
            "sbtn_Ok");
        EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, std::stoll(id)), mrOk);
        EXPECT_EQ(probe.Value("SELECT SerialNo FROM Stock;"), "S2");
        EXPECT_EQ(probe.Value("SELECT " + kept + " FROM Stock;"), row.Kept);
    }
}

TEST_F(StockCrudHostileTextTest, AChangedFieldIsStoredAsTypedWhateverItsLength) {
    // The closing character takes two bytes in UTF-8, so 50001 characters must be stored as 50002
    // bytes. A cut at the usual line edit limit or a wrong encoding would both show.
    const QString longText = QString(50000, QLatin1Char('x')) + QStringLiteral("\u00FC");
    Runner.AnswerAndClick(
        [&longText](QDialog& dialog) {
            auto* serial = Find<QLineEdit>(dialog, "lbledt_SerialNo");
            serial->selectAll();
            // As a paste would put it in.
            serial->insert(longText);
            QComboBox* module = &FindOrStop<QComboBox>(dialog, "cbobx_Module");
            module->lineEdit()->selectAll();
            module->lineEdit()->insert(longText);
            QTest::keyClicks(Find<QPlainTextEdit>(dialog, "mmo_Notes"), "!");
        },
        "sbtn_Ok");
    EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, 1), mrOk);
    const TOrmStock now = DataMan->RetrieveRecord(1);
    const std::string typed = longText.toStdString();
    // Compared as truth values: a failure would print fifty thousand characters.
    EXPECT_TRUE(now.SerialNo() == typed) << now.SerialNo().size() << " bytes stored";
    EXPECT_TRUE(now.Module() == typed) << now.Module().size() << " bytes stored";
    // The changed module rebuilds the local description, replacing 'kept'. The technology was not
    // touched, so its stray C3 byte goes into the new text unconverted.
    EXPECT_TRUE(now.LocalDescr() == "T\xC3: " + typed)
        << "the changed module joins the technology as it was read";
    // The "!" lands at the start, where the cursor stands. Once the notes count as changed, the
    // lone LF and the lone CR both become CR LF and the FE byte becomes U+FFFD, which is EF BF BD
    // in UTF-8.
    EXPECT_EQ(now.Notes(), "!a\r\nb\r\n\xEF\xBF\xBD")
        << "changed notes are stored as the memo shows them";
    EXPECT_TRUE(now.DOPDescr() == Before.DOPDescr());
}

TEST_F(StockCrudEditTest, EditChangingOnlyTheModuleRebuildsTheLocalDescription) {
    Runner.AnswerAndClick(
        [](QDialog& dialog) { Retype(Find<QComboBox>(dialog, "cbobx_Module"), "Y"); }, "sbtn_Ok");
    EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, Id), mrOk);
    const TOrmStock now = DataMan->RetrieveRecord(Id);
    // The stored 'Old' gives way to the technology and module joined by a colon and a space.
    EXPECT_EQ(now.LocalDescr(), "T: Y");
    EXPECT_EQ(now.Technology(), "T");
    EXPECT_EQ(now.Notes(), Before.Notes());
    EXPECT_EQ(now.Quantity, 12345);
}

TEST_F(StockCrudEditTest, EscapeCancelsAndEnterPressesTheModesButton) {
    // One key pressed in one control. StoredSerial and Added tell a cancel, an update and an add
    // apart by what the store holds afterwards.
    struct KeyCase {
        const char* Name;
        std::function<int(DialogRunner&)> Open;
        const char* Control;
        Qt::Key Key;
        int Result;
        const char* StoredSerial; // of the last record afterwards
        std::size_t Added;
    };
    // A lambda cannot capture the member Id by name, so a local copy is captured instead.
    const std::int64_t id = Id;
    const auto edit = [id](DialogRunner& runner) {
        return TStock_CRUD::Edit(runner, nullptr, *DataMan, id);
    };
    const auto add = [](DialogRunner& runner) {
        return TStock_CRUD::Add(runner, nullptr, *DataMan);
    };
    // The passes share one record, so the order counts: the two cancelling cases expect the serial
    // number "S" and must run before an update stores "typed".
    const KeyCase cases[] = {
        {"Escape in the serial number", edit, "lbledt_SerialNo", Qt::Key_Escape, mrCancel, "S", 0},
        {"Escape in the technology box", edit, "cbobx_Technology", Qt::Key_Escape, mrCancel, "S",
         0},
        {"Enter in the quantity updates", edit, "jfedt_Quantity", Qt::Key_Return, mrOk, "typed", 0},
        {"Enter in the module box updates", edit, "cbobx_Module", Qt::Key_Return, mrOk, "typed", 0},
        {"keypad Enter in the DOP description adds", add, "lbledt_DOPDescr", Qt::Key_Enter, mrOk,
         "typed", 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t before = RecordCount();
        Runner.ModalAnswers.push_back([&c](QDialog& dialog) {
            Retype(Find<QLineEdit>(dialog, "lbledt_SerialNo"), "typed");
            // Enter in the notes is a line break, not the button.
            QTest::keyClick(Find<QPlainTextEdit>(dialog, "mmo_Notes"), Qt::Key_Return);
            // Return in the notes must have left the dialog open; otherwise the key sent below
            // would prove nothing.
            ASSERT_TRUE(dialog.isVisible());
            QWidget* control = Find<QWidget>(dialog, c.Control);
            if (auto* box = qobject_cast<QComboBox*>(control)) {
                control = box->lineEdit();
            }
            QTest::keyClick(control, c.Key);
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_EQ(c.Open(Runner), c.Result);
        const auto records = DataMan->RetrieveRecords();
        EXPECT_EQ(records->back().SerialNo(), c.StoredSerial);
        EXPECT_EQ(records->size(), before + c.Added);
    }

    // Runs last because it removes the record that the cases above edit. The quantity is the
    // control to press Enter in, as it stays enabled in delete mode.
    Runner.ModalAnswers.push_back([](QDialog& dialog) {
        QTest::keyClick(Find<QWidget>(dialog, "jfedt_Quantity"), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(TStock_CRUD::Delete(Runner, nullptr, *DataMan, Id), mrOk) << "Enter presses Delete";
    // Reading a record that does not exist gives one with the ID 0.
    EXPECT_EQ(DataMan->RetrieveRecord(Id).ID, 0);
}

// A separator typed where it groups no thousands is read as the decimal sign when it can be
// ("1,5" in English is 1.5), else the quantity shows a hint and the dialog stores nothing.
TEST_F(StockCrudEditTest, AQuantityTypedWithTheOtherSeparatorIsReadOrRefusedVisibly) {
    // A quantity typed under a given locale. An empty Stored means that OK must be disabled and
    // the record left as it was.
    struct TypedQuantity {
        QLocale Locale;
        const char* Typed;
        std::optional<std::int64_t> Stored; // none: refused with the hint
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // In English "12,345.5" groups properly and gives 123455000. In "1,5.5" the comma groups
    // nothing and cannot be the decimal sign either, as a point follows, so it is refused. A space
    // may group thousands in both locales, as in "12 345", but is not taken for a decimal sign, so
    // "1 5" is refused.
    const TypedQuantity cases[] = {
        {english, "1,5", 15000},          {english, "12,345.5", 123455000},
        {english, "1,5.5", std::nullopt}, {german, "1.5", 15000},
        {german, "1.50", 15000},          {german, "12.345,5", 123455000},
        {german, "1.5.0", std::nullopt},  {english, "12 345", 123450000},
        {german, "12 345", 123450000},    {english, "12 34", std::nullopt},
        {german, "1 5", std::nullopt},
    };
    // A default-constructed QLocale is a copy of the current default, kept here to be put back
    // after the loop.
    const QLocale before;
    for (const TypedQuantity& c : cases) {
        SCOPED_TRACE(c.Locale.name().toStdString() + " " + c.Typed);
        // Set before Edit is called, so that the dialog is built and reads its quantity under this
        // locale.
        QLocale::setDefault(c.Locale);
        Runner.ModalAnswers.push_back([&c](QDialog& dialog) {
            auto* quantity = Find<QLineEdit>(dialog, "jfedt_Quantity");
            auto* hint = Find<QLabel>(dialog, "lbl_QuantityHint");
            auto* ok = Find<QPushButton>(dialog, "sbtn_Ok");
            EXPECT_TRUE(hint->isHidden());
            Retype(quantity, QString::fromLatin1(c.Typed));
            EXPECT_EQ(quantity->text(), c.Typed) << "the edit keeps what was typed";
            EXPECT_EQ(hint->isVisible(), !c.Stored.has_value());
            EXPECT_EQ(ok->isEnabled(), c.Stored.has_value());
            if (!c.Stored) {
                // The hint shows a sample number in the user's own notation, 12,345.5 in English
                // and 12.345,5 in German.
                EXPECT_TRUE(hint->text().contains(c.Locale.toString(12345.5, 'f', 1)))
                    << hint->text().toStdString();
                QTest::keyClick(quantity, Qt::Key_Return);
                ASSERT_TRUE(dialog.isVisible()) << "Enter does not store what cannot be read";
                ClickButton(dialog, "sbtn_Cancel");
                return;
            }
            ClickButton(dialog, "sbtn_Ok");
        });
        EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, Id), c.Stored ? mrOk : mrCancel);
        // After a refusal the quantity must still be the 12345 that the fixture stored.
        EXPECT_EQ(DataMan->RetrieveRecord(Id).Quantity, c.Stored.value_or(Before.Quantity));
        if (c.Stored) {
            // Puts the quantity back to 12345 so that a later refused case can be compared with
            // Before again.
            TOrmStock reset = DataMan->RetrieveRecord(Id);
            reset.Quantity = Before.Quantity;
            ASSERT_TRUE(DataMan->UpdateRecord(reset, {"Quantity"}));
        }
    }
    QLocale::setDefault(before);
}

// An emptied quantity says what it stores, and Update stores 0.
TEST_F(StockCrudEditTest, AnEmptiedQuantitySaysItStoresZero) {
    Runner.ModalAnswers.push_back([](QDialog& dialog) {
        auto* hint = Find<QLabel>(dialog, "lbl_QuantityHint");
        Retype(Find<QLineEdit>(dialog, "jfedt_Quantity"), QString());
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), "empty means 0");
        // A visible hint does not by itself block the dialog: unlike text that cannot be read, an
        // empty field leaves OK enabled.
        EXPECT_TRUE(FindOrStop<QPushButton>(dialog, "sbtn_Ok").isEnabled());
        ClickButton(dialog, "sbtn_Ok");
    });
    EXPECT_EQ(TStock_CRUD::Edit(Runner, nullptr, *DataMan, Id), mrOk);
    EXPECT_EQ(DataMan->RetrieveRecord(Id).Quantity, 0);
}

TEST_F(StockCrudEditTest, DeleteDisablesTheDataAndIgnoresTheQuantity) {
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Delete Stock");
            EXPECT_EQ(FindOrStop<QPushButton>(dialog, "sbtn_Ok").text(), "Delete");
            for (const char* name :
                 {"lbledt_SerialNo", "lbledt_MaterialNo", "lbledt_DOPDescr", "cbobx_Technology",
                  "cbobx_Module", "chbx_IsActive", "mmo_Notes"}) {
                EXPECT_FALSE(Find<QWidget>(dialog, name)->isEnabled()) << name;
            }
            QComboBox* technology = &FindOrStop<QComboBox>(dialog, "cbobx_Technology");
            // The box shows "T" without having any items, so in delete mode its text comes from
            // the record and not from a list entry.
            EXPECT_EQ(technology->count(), 0) << "no lookups in delete mode";
            EXPECT_EQ(technology->currentText(), "T");
            auto* quantity = Find<QLineEdit>(dialog, "jfedt_Quantity");
            EXPECT_TRUE(quantity->isEnabled());
            // In an edit this text would be refused, as its commas neither group thousands nor can
            // serve as a decimal sign.
            Retype(quantity, "9,9,9");
            EXPECT_TRUE(FindOrStop<QPushButton>(dialog, "sbtn_Ok").isEnabled())
                << "the quantity is not stored, so it does not hold the delete back";
        },
        "sbtn_Ok");
    EXPECT_EQ(TStock_CRUD::Delete(Runner, nullptr, *DataMan, Id), mrOk);
    EXPECT_EQ(DataMan->RetrieveRecord(Id).ID, 0);
    EXPECT_EQ(RecordCount(), 0u);
}

TEST_F(StockCrudEditTest, ToggleActiveTwiceGivesTheFlagBack) {
    EXPECT_EQ(ToggleActive(Runner, nullptr, *DataMan, Id), mrOk);
    // The fixture stores the record as inactive, so the first toggle has to turn the flag on and
    // the second one restores it.
    EXPECT_TRUE(DataMan->RetrieveRecord(Id).IsActive);
    EXPECT_EQ(ToggleActive(Runner, nullptr, *DataMan, Id), mrOk);
    EXPECT_TRUE(Runner.Messages.isEmpty());
    EXPECT_TRUE(Runner.ModalTitles.isEmpty());
    ExpectStoredAsBefore();
}

// Where a control belongs before any shift. A null Label marks a button, which has no label beside
// it.
struct Placement {
    const char* Name;
    QRect Rect;
    const char* Label;
};

// The layout as declared, moved right as a whole by as much as the labels need to fit left of
// their controls in the dialog's own font.
void ExpectLayoutTabOrderAndLabels(QDialog& dialog) {
    // The declared width is 374, and anything beyond it is the shift. A dialog 400 wide has a
    // shift of 26, which puts the serial number edit at x = 127 instead of 101.
    const int shift = dialog.width() - 374;
    EXPECT_GE(shift, 0);
    EXPECT_EQ(dialog.height(), 491);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "fixed border";
    const Placement placements[] = {
        {"lbledt_SerialNo", {101, 24, 131, 23}, "Serial No"},
        {"lbledt_MaterialNo", {101, 64, 230, 23}, "Material No"},
        {"cbobx_Technology", {101, 104, 191, 23}, "Technology"},
        {"cbobx_Module", {101, 144, 192, 23}, "Module"},
        {"lbledt_DOPDescr", {101, 184, 230, 23}, "DOP Description"},
        {"jfedt_Quantity", {101, 224, 80, 23}, "Quantity"},
        {"mmo_Notes", {101, 272, 230, 90}, "Notes"},
        {"sbtn_Ok", {64, 432, 103, 28}, nullptr},
        {"sbtn_Cancel", {208, 432, 103, 28}, nullptr},
    };
    for (const auto& place : placements) {
        QWidget* control = Find<QWidget>(dialog, place.Name);
        EXPECT_EQ(control->geometry(), place.Rect.translated(shift, 0)) << place.Name;
        if (place.Label == nullptr) {
            continue;
        }
        QLabel* label = nullptr;
        for (QLabel* candidate : dialog.findChildren<QLabel*>()) {
            // The labels are found through their buddy, the control they belong to, and not by an
            // object name.
            if (candidate->buddy() == control) {
                label = candidate;
            }
        }
        ASSERT_NE(label, nullptr) << place.Name;
        EXPECT_EQ(label->text(), place.Label);
        // QRect::right() is the last column inside the rectangle, hence the + 1. With no shift the
        // control starts at 101 and the label has to end at 91, leaving a gap of 10.
        EXPECT_EQ(label->geometry().right() + 1, control->x() - 10) << place.Name;
        EXPECT_GE(label->x(), 0) << place.Name;
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        EXPECT_EQ(label->font().pointSizeF(), dialog.font().pointSizeF())
            << place.Name << " in a smaller font";
        // A label narrower than its size hint would cut its text off in the current font.
        EXPECT_LE(label->sizeHint().width(), label->width()) << place.Name << " clipped";
    }
    auto* active = Find<QCheckBox>(dialog, "chbx_IsActive");
    EXPECT_EQ(active->text(), "Active");
    // Compares the right edge alone, 113 plus the shift, so the check box may grow to the left
    // when the font needs more room.
    EXPECT_EQ(active->geometry().right(), QRect(63, 376, 51, 19).translated(shift, 0).right());
    EXPECT_EQ(active->layoutDirection(), Qt::RightToLeft) << "caption left of the box";
    EXPECT_EQ(active->font().pointSizeF(), dialog.font().pointSizeF());
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(dialog.rect().contains(child->geometry())) << child->objectName().toStdString();
    }

    QStringList chain;
    QWidget* widget = Find<QWidget>(dialog, "lbledt_SerialNo");
    // The focus chain is a ring, so the walk ends when it is back at the serial number. Widgets
    // without a name or without tab focus are passed over, which leaves the controls the Tab key
    // stops at.
    do {
        if (!widget->objectName().isEmpty() && (widget->focusPolicy() & Qt::TabFocus)) {
            chain << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != Find<QWidget>(dialog, "lbledt_SerialNo"));
    // The tab order is not the order on screen: the notes and the Active box come before the
    // technology.
    EXPECT_EQ(chain, (QStringList{"lbledt_SerialNo", "lbledt_MaterialNo", "mmo_Notes",
                                  "chbx_IsActive", "cbobx_Technology", "cbobx_Module",
                                  "lbledt_DOPDescr", "jfedt_Quantity", "sbtn_Ok", "sbtn_Cancel"}));
}

TEST_F(StockCrudTest, LayoutTabOrderAndLabelsInTheDialogsOwnFont) {
    const QFont desktop = QApplication::font();
    QFont narrow = desktop;
    narrow.setPointSizeF(6);
    QFont wide = desktop;
    wide.setPointSizeF(16);
    // The small and the large font test the shift from both sides: labels must fit at 16 points,
    // and at 6 points the dialog must not become narrower than declared.
    for (const QFont& font : {desktop, narrow, wide}) {
        SCOPED_TRACE(font.pointSizeF());
        // The application font has to be set before Add builds the dialog, which takes its font
        // from there.
        QApplication::setFont(font);
        Runner.AnswerAndClick(ExpectLayoutTabOrderAndLabels, "sbtn_Cancel");
        EXPECT_EQ(TStock_CRUD::Add(Runner, nullptr, *DataMan), mrCancel);
    }
    // The font belongs to the whole application, so it is put back for the tests that run
    // afterwards.
    QApplication::setFont(desktop);
}

} // namespace
