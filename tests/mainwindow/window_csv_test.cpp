/*
 * Exports and imports CSV files through the window's commands and compares the outcome in the
 * written file, the messages and the stored records. File names are queued in Runner before a
 * command is triggered, and repeated commands take them in order. The tests share three seeded
 * records, so a refused import shows as a store that still holds three.
 */
#include "mainwindow/window_fixture.h"

#include "store/uData.h"
#include "support/sqlite_probe.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <sys/stat.h>

namespace {

// The exported file is compared byte for byte, so column order and the CRLF ending are part of
// what is tested.
const std::string kHeader = "Label;Serial Number;Mat Number;Technology;Module;Local Description;"
                            "DOP Description;Notes;Quantity\r\n";

class WindowCsvTest : public WindowTest {
protected:
    // Stored in this order the records get the IDs 1, 2 and 3, which the exported labels and the
    // lookup of record 4 build on.
    WindowCsvTest() {
        Seed({{"SN-B"}, {"SN-A"}, {"SN-C"}});
        Open();
    }

    QString Path(const char* name) const { return QString::fromStdString(Dir.File(name)); }
};

TEST_F(WindowCsvTest, ExportWritesTheSelectedRowsInGridOrderHiddenOnesIncluded) {
    // Row 2 is clicked before row 0, yet the file must list SN-B first: the grid's order counts,
    // not the order of the clicks.
    ClickRows({2, 0});
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(Filter(), "SN-C");
    // Makes sure SN-B is really hidden before the export, or its line in the file would prove
    // nothing about hidden rows.
    ASSERT_EQ(ShownSerials(), std::vector<std::string>{"SN-C"});

    Runner.SaveFileNames.push_back(Path("out.csv"));
    Action("act_ExportCSV")->trigger();
    EXPECT_TRUE(Runner.Messages.isEmpty());
    EXPECT_EQ(ReadTextFile(Dir.File("out.csv")),
              kHeader + "1;SN-B;;T;M;T: M;;;1\r\n3;SN-C;;T;M;T: M;;;1\r\n");
    EXPECT_EQ(ShownSerials(), std::vector<std::string>{"SN-C"}) << "the list is left as it was";
}

TEST_F(WindowCsvTest, ExportRefusesAnExistingFileAndACancelWritesNothing) {
    WriteTextFile(Dir.File("taken.csv"), "keep");
    // The empty QString stands for a cancelled file dialog. Two exports must therefore leave one
    // message, the refusal of the first.
    Runner.SaveFileNames = {Path("taken.csv"), QString()};
    Action("act_ExportCSV")->trigger();
    Action("act_ExportCSV")->trigger();
    EXPECT_EQ(Runner.Messages, QStringList{"\"" + Path("taken.csv") + "\" already exists"});
    EXPECT_EQ(ReadTextFile(Dir.File("taken.csv")), "keep");
}

TEST_F(WindowCsvTest, ImportAddsTheRowsAndReloads) {
    // Label 9, description "x" and quantity 5 differ on purpose from what gets stored: the record
    // has ID 4, the description "Tech: Mod" built from technology and module, and quantity 0.
    WriteTextFile(Dir.File("in.csv"), kHeader + "9;NEW-1;M1;Tech;Mod;x;DOP;notes;5\r\n");
    Runner.OpenFileNames.push_back(Path("in.csv"));
    Action("act_ImportCSV")->trigger();
    EXPECT_TRUE(Runner.Messages.isEmpty());
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-B", "SN-A", "SN-C", "NEW-1"}));
    const TOrmStock added = DataMan->RetrieveRecord(4);
    EXPECT_EQ(added.LocalDescr(), "Tech: Mod");
    EXPECT_TRUE(added.PrintFlag);
    EXPECT_EQ(added.Quantity, 0);
}

TEST_F(WindowCsvTest, AFileThatCannotBeLoadedIsReportedAndStoresNothing) {
    // The header names two columns and the row has three fields.
    WriteTextFile(Dir.File("wide.csv"), "a;b\r\n1;2;3\r\n");
    Runner.OpenFileNames = {Path("missing.csv"), Path("wide.csv")};
    Action("act_ImportCSV")->trigger();
    Action("act_ImportCSV")->trigger();
    ASSERT_EQ(Runner.Messages.size(), 2);
    EXPECT_EQ(Runner.Messages[0], "\"" + Path("missing.csv") + "\" does not exist");
    EXPECT_TRUE(Runner.Messages[1].contains("wide.csv")) << Runner.Messages[1].toStdString();
    // Asks the store itself, since the grid could be out of date.
    EXPECT_EQ(DataMan->RetrieveRecords()->size(), 3u);
}

TEST_F(WindowCsvTest, NoMessageOfExportOrImportIsShownWhileItsProgressReportLives) {
    QStringList underProgress;
    // Runs at the moment a message is shown, and keeps its text if a progress report is still
    // alive then.
    Runner.OnMessage = [this, &underProgress](QWidget*, const QString& text) {
        if (Runner.LiveProgress > 0) {
            underProgress << text;
        }
    };
    {
        // The inner block ends the probe's life before the window starts to write.
        SqliteProbe probe(Dir.File("stock.db"));
        // The trigger makes the store refuse one particular serial, so a single row of an import
        // can fail while the next one succeeds.
        probe.Exec("CREATE TRIGGER refuse BEFORE INSERT ON Stock WHEN NEW.SerialNo='bad' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
    WriteTextFile(Dir.File("taken.csv"), "keep");
    WriteTextFile(Dir.File("wide.csv"), "a;b\r\n1;2;3\r\n");
    WriteTextFile(Dir.File("refused.csv"), kHeader + ";bad;;;;;;;\r\n;good;;;;;;;\r\n");
    Runner.SaveFileNames = {Path("taken.csv")};
    Runner.OpenFileNames = {Path("missing.csv"), Path("wide.csv"), Path("refused.csv")};
    Action("act_ExportCSV")->trigger();
    for (int import = 0; import < 3; ++import) {
        Action("act_ImportCSV")->trigger();
    }
    ASSERT_EQ(Runner.Messages.size(), 4) << Runner.Messages.join(" | ").toStdString();
    EXPECT_TRUE(Runner.Messages[0].endsWith("already exists"));
    EXPECT_TRUE(Runner.Messages[1].endsWith("does not exist"));
    EXPECT_TRUE(Runner.Messages[2].contains("wide.csv"));
    // The header counts as row 1, so the first data row is reported as row 2. The row after it is
    // still stored, as the final list shows.
    EXPECT_EQ(Runner.Messages[3],
              "Error 200 - Record not added\nRow 2 of \"" + Path("refused.csv") + "\": refused");
    // One report for each of the four commands, the refused ones included; without it the empty
    // underProgress would prove little.
    EXPECT_EQ(Runner.ProgressLabels.size(), 4);
    EXPECT_TRUE(underProgress.isEmpty()) << underProgress.join(" | ").toStdString();
    EXPECT_EQ(Runner.LiveProgress, 0);
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-B", "SN-A", "SN-C", "good"}));
}

TEST_F(WindowCsvTest, ASourceThatIsNotAFileIsRefusedByName) {
    // Opening a pipe nobody writes to would block, and /dev/zero has no end, so both must be
    // refused by their kind before any reading.
    const std::string fifo = Dir.File("pipe.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Runner.OpenFileNames = {Path("pipe.csv"), QStringLiteral("/dev/zero")};
    Action("act_ImportCSV")->trigger();
    Action("act_ImportCSV")->trigger();
    EXPECT_EQ(Runner.Messages,
              (QStringList{"Cannot import \"" + Path("pipe.csv") +
                               "\": it is a named pipe, not a regular file",
                           "Cannot import \"/dev/zero\": it is a device, not a regular file"}));
    EXPECT_EQ(DataMan->RetrieveRecords()->size(), 3u);
}

} // namespace
