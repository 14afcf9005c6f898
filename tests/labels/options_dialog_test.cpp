/*
 * The same tests run against both label option dialogs through their static Execute functions. A
 * test first queues answers in Runner.ModalAnswers and then calls Execute, during which the
 * answers act on the open dialogs. The queue must therefore follow the order in which dialogs
 * open: the options, then the preview once Ok is accepted. Labels arrive in the shared Report, and
 * messages and window titles gather in Runner, where the test reads them afterwards.
 */
#include "dialogs/modal_result.h"
#include "label_gui_fixture.h"
#include "labels/numeric_edits.h"
#include "labels/report_preview.h"
#include "labels/uOptions_BarCode12mm.h"
#include "labels/uoptions_barcode9mm.h"
#include "support/find_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QRegularExpression>

namespace {

// A row holds a dialog's entry function and the values in which the two dialogs differ, so a test
// is written once for both. Name ends up in the test's name, so it must be unique and made of
// letters and digits.
struct DialogKind {
    const char* Name;
    int (*Execute)(TDataMan&, const std::vector<std::int64_t>&, LabelReport&, DialogRunner&,
                   QWidget*);
    QString Caption;
    double PaperHeight;
};

const DialogKind kDialogs[] = {
    {"Tape12mm", &TOptions_BarCode12mm::Execute, "12mm Barcode Options", 12},
    {"Tape9mm", &TOptions_BarCode9mm::Execute, "9mm Barcode Options", 9},
};

// Types into an edit that has the focus, replacing its text.
void TypeInto(QWidget& edit, const QString& text) {
    // The focus stays in the edit afterwards, so the typed text has not yet been through the check
    // made on leaving it. A caller that wants that check has to move the focus on.
    edit.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
}

class OptionsDialog : public LabelGuiTest, public ::testing::WithParamInterface<DialogKind> {
protected:
    int Execute(const std::vector<std::int64_t>& ids) {
        return GetParam().Execute(*DataMan, ids, Report, Runner, nullptr);
    }

    // Answers the preview by noting its page count and closing it.
    void ClosePreview() {
        Runner.ModalAnswers.push_back([this](QDialog& preview) {
            // The cast to a reference throws std::bad_cast if the dialog being answered is not the
            // preview, so answers queued out of step do not pass as a page count.
            PreviewPages = dynamic_cast<ReportPreviewDialog&>(preview).PageCount();
            preview.accept();
        });
    }

    // Stays at -1 until a preview is answered, which tells "no preview" from a preview without
    // pages.
    int PreviewPages = -1;
};

TEST_P(OptionsDialog, OpensWithTheInitialValuesEveryTime) {
    // Each family once, without the foundry Qt adds where several provide it.
    QStringList families;
    // The loop takes each name by value because remove() edits the string in place: "Sans
    // [Foundry]" becomes "Sans".
    for (QString family : QFontDatabase::families()) {
        families << family.remove(QRegularExpression(R"( \[[^\]]*\]$)"));
    }
    // The boxes are compared with this list item by item, so it also fixes their order: sorted
    // without regard to case, with repeats dropped.
    families.sort(Qt::CaseInsensitive);
    families.removeDuplicates();
    // "Arial", or the family the system draws in its place, by its name.
    const QString arial = QFontDatabase::families().contains("Arial")
                              ? QStringLiteral("Arial")
                              : QFontInfo(QFont("Arial")).family();
    ASSERT_FALSE(arial.isEmpty());
    const auto checkInitialValues = [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), GetParam().Caption);
        EXPECT_EQ(dialog.size(), QSize(365, 382));
        EXPECT_EQ(FindOrStop<QGroupBox>(dialog, "GroupBox1").title(), "  Text Fields  ");
        EXPECT_EQ(FindOrStop<QGroupBox>(dialog, "GroupBox2").title(), "  BarCode  ");
        for (const char* name : {"ComboBox1", "ComboBox2"}) {
            QComboBox& box = FindOrStop<QComboBox>(dialog, name);
            QStringList items;
            for (int item = 0; item < box.count(); ++item) {
                items << box.itemText(item);
            }
            EXPECT_EQ(items, families) << name;
            EXPECT_EQ(box.currentText(), arial) << name;
            // The index is checked besides the text because an editable box can show text that is
            // not among its items.
            EXPECT_EQ(box.currentIndex(), families.indexOf(arial)) << name;
        }
        EXPECT_EQ(FindOrStop<TJLabeledIntegerEdit>(dialog, "JLabeledIntegerEdit1").text(), "11");
        EXPECT_EQ(FindOrStop<TJLabeledFloatEdit>(dialog, "JLabeledFloatEdit1").text(), "3.0");
        EXPECT_FALSE(FindOrStop<QCheckBox>(dialog, "CheckBox1").isChecked());
        EXPECT_FALSE(FindOrStop<QCheckBox>(dialog, "CheckBox2").isChecked());
    };
    Runner.ModalAnswers.push_back([&](QDialog& dialog) {
        checkInitialValues(dialog);
        // Two values are changed before cancelling, so the second opening would show them if
        // anything were carried over from the first.
        FindOrStop<QCheckBox>(dialog, "CheckBox1").setChecked(true);
        FindOrStop<TJLabeledIntegerEdit>(dialog, "JLabeledIntegerEdit1").SetValue(30);
        ClickButton(dialog, "sbtn_Cancel");
    });
    Runner.ModalAnswers.push_back([&](QDialog& dialog) {
        checkInitialValues(dialog);
        // Closing the window has to count as Cancel too: the second Execute returns mrCancel like
        // the first.
        dialog.close();
    });
    // This page stands for labels from an earlier run. Cancelling must leave it alone, so the
    // count is still 1 after both runs.
    Report.AddPage();

    EXPECT_EQ(Execute({1}), mrCancel);
    EXPECT_EQ(Execute({1}), mrCancel);
    EXPECT_EQ(Report.PageCount(), 1);
}

TEST_P(OptionsDialog, OkShowsOneLabelPerRecordInTheStoresOrder) {
    const auto first = AddStock("S1", "M1");
    const auto second = AddStock("S2", "M2");
    const auto third = AddStock("S3", "M3");
    Runner.ModalAnswers.push_back([](QDialog& dialog) { ClickButton(dialog, "sbtn_Ok"); });
    ClosePreview();

    // The ids go in as third, first, second, yet the pages come out as S1, S2, S3: the order of
    // the ids given does not decide the order of the labels.
    EXPECT_EQ(Execute({third, first, second}), mrOk);
    EXPECT_EQ(PreviewPages, 3);
    EXPECT_EQ(Runner.ModalTitles, QStringList({GetParam().Caption, "Preview"}));
    ASSERT_EQ(Report.PageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(Report.Page(page).Barcodes[0].Text(), QStringLiteral("S%1").arg(page + 1));
        EXPECT_EQ(Report.Page(page).Texts[0].Text, QStringLiteral("M%1").arg(page + 1));
        EXPECT_EQ(Report.Page(page).Texts[1].Text, "Tech: Module");
        EXPECT_EQ(Report.Page(page).PaperHeight, GetParam().PaperHeight);
    }
}

// The check character box starts off, so the labels stay as they were; ticked, every label's
// bars end with the check character.
TEST_P(OptionsDialog, TheCheckCharacterBoxStartsOffAndAddsTheCheckWhenTicked) {
    AddStock("SN-2");
    for (const bool ticked : {false, true}) {
        Runner.ModalAnswers.push_back([ticked](QDialog& dialog) {
            auto& box = FindOrStop<QCheckBox>(dialog, "CheckBox3");
            EXPECT_EQ(box.text(), "Check character (mod 43)");
            EXPECT_FALSE(box.isChecked());
            box.setChecked(ticked);
            ClickButton(dialog, "sbtn_Ok");
        });
        ClosePreview();
        EXPECT_EQ(Execute({1}), mrOk);
        // The second round also ends with one page, not two, so Ok replaces the report's earlier
        // labels instead of adding to them.
        ASSERT_EQ(Report.PageCount(), 1);
        EXPECT_EQ(Report.Page(0).Content.Options.CheckCharacter, ticked);
        // In Code 39 the characters S, N, - and 2 have the values 28, 23, 36 and 2. Their sum 89
        // leaves 3 when divided by 43, and the character of value 3 is "3". Data() stays without
        // it.
        EXPECT_EQ(Report.Page(0).Barcodes[0].Symbol().Check, ticked ? "3" : "");
        EXPECT_EQ(Report.Page(0).Barcodes[0].Data(), "SN-2");
    }
}

TEST_P(OptionsDialog, LabelsTakeTheChosenOptionsAndANumberTypedButNotLeft) {
    AddStock("S1");
    Runner.ModalAnswers.push_back([](QDialog& dialog) {
        // Qt gives a widget the keyboard focus only in the active window, so this has to come
        // before the typing.
        Activate(dialog);
        FindOrStop<QComboBox>(dialog, "ComboBox1").setEditText("No Such Font");
        FindOrStop<QCheckBox>(dialog, "CheckBox2").setChecked(true);
        TypeInto(FindOrStop<TJLabeledFloatEdit>(dialog, "JLabeledFloatEdit1"), "2.46");
        TypeInto(FindOrStop<TJLabeledIntegerEdit>(dialog, "JLabeledIntegerEdit1"), "20");
        // The ratio was left when the font size took the focus, but the font size keeps the focus
        // until Ok is pressed, so the 20 has to be taken up at that point.
        ClickButton(dialog, "sbtn_Ok");
    });
    ClosePreview();

    EXPECT_EQ(Execute({1}), mrOk);
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join('|').toStdString();
    ASSERT_EQ(Report.PageCount(), 1);
    const LabelPage& page = Report.Page(0);
    // 9 mm tape holds 7 mm between its margins, 12 mm tape 10 mm.
    const double scale = (GetParam().PaperHeight - 2) / 10;
    // On 12 mm tape the scale is 1 and the text keeps its 20 points. On 9 mm tape it is 0.7, which
    // gives 14 points here and 6.3 for the 9 point text of the bars. The family name goes through
    // as typed, without being replaced by one from the list.
    EXPECT_EQ(page.Texts[0].Font, (LabelFont{"No Such Font", 20 * scale, false}));
    EXPECT_EQ(page.Barcodes[0].Font.PointSize, 9 * scale);
    EXPECT_TRUE(page.Barcodes[0].Font.Bold);
    // The typed 2.46 is rounded to one decimal.
    EXPECT_EQ(page.Barcodes[0].WideBarRatio(), 2.5);
}

TEST_P(OptionsDialog, LeavingANumberThatIsNotValidSaysSoAndKeepsTheValue) {
    Runner.ModalAnswers.push_back([this](QDialog& dialog) {
        Activate(dialog);
        auto& fontSize = FindOrStop<TJLabeledIntegerEdit>(dialog, "JLabeledIntegerEdit1");
        auto& ratio = FindOrStop<TJLabeledFloatEdit>(dialog, "JLabeledFloatEdit1");
        QComboBox& font = FindOrStop<QComboBox>(dialog, "ComboBox1");

        TypeInto(fontSize, "-");
        // Moving the focus away sets off the check. A refusal shows in three ways: one message,
        // the focus back in the edit, and Value() still at the last valid number, 11.
        font.setFocus(Qt::TabFocusReason);
        EXPECT_EQ(Runner.Messages, QStringList({"- is not a valid number"}));
        EXPECT_TRUE(fontSize.hasFocus());
        EXPECT_EQ(fontSize.Value(), 11);
        // The edit cannot be left until it holds a number.
        TypeInto(fontSize, "12");

        TypeInto(ratio, "1.2.3");
        font.setFocus(Qt::TabFocusReason);
        EXPECT_EQ(Runner.Messages.size(), 2);
        // The size check above does not stop the test, so the message is read with value(), which
        // gives an empty string if there is no second one.
        EXPECT_EQ(Runner.Messages.value(1), "1.2.3 is not a valid number");
        EXPECT_TRUE(ratio.hasFocus());
        EXPECT_EQ(ratio.Value(), 3.0);

        TypeInto(ratio, "2.46");
        font.setFocus(Qt::TabFocusReason);
        // Leaving the edit rewrites 2.46 as 2.5, and the message count staying at 2 shows that
        // this is rounding and not a refusal.
        EXPECT_EQ(ratio.text(), "2.5");
        EXPECT_EQ(Runner.Messages.size(), 2);
        ClickButton(dialog, "sbtn_Cancel");
    });
    EXPECT_EQ(Execute({1}), mrCancel);
}

// An empty Font Size names the field; a size outside 4 to 72 points, 0 among them, is refused
// like any text that is not a number, also by Ok while it is still typed.
TEST_P(OptionsDialog, AFontSizeEmptyOrOutOfRangeIsRefusedByName) {
    AddStock("S1");
    const struct {
        const char* Typed;
        const char* Message;
    } cases[] = {
        {"", "Font Size is not a valid number"},
        {"0", "Font Size 0 is not a valid number: from 4 to 72"},
        {"3", "Font Size 3 is not a valid number: from 4 to 72"},
        {"5000", "Font Size 5000 is not a valid number: from 4 to 72"},
    };
    for (const auto& size : cases) {
        SCOPED_TRACE(size.Typed);
        // The runner is shared by all the cases and keeps its messages from run to run. They are
        // cleared so that the whole list can be compared for each case.
        Runner.Messages.clear();
        Runner.ModalTitles.clear();
        Runner.ModalAnswers.push_back([&](QDialog& dialog) {
            Activate(dialog);
            auto& fontSize = FindOrStop<TJLabeledIntegerEdit>(dialog, "JLabeledIntegerEdit1");
            TypeInto(fontSize, size.Typed);
            // Typing nothing over the selected text leaves it; Delete empties the field.
            QTest::keyClick(&fontSize, Qt::Key_Delete);
            FindOrStop<QComboBox>(dialog, "ComboBox1").setFocus(Qt::TabFocusReason);
            EXPECT_EQ(Runner.Messages, QStringList({size.Message}));
            EXPECT_TRUE(fontSize.hasFocus());
            EXPECT_EQ(fontSize.Value(), 11);
            ClickButton(dialog, "sbtn_Ok");
            // Ok checks the text again and gives the same message a second time. The dialog stays
            // open, so the same answer can go on to type 72, the largest size allowed, and press
            // Ok once more.
            EXPECT_EQ(Runner.Messages, QStringList({size.Message, size.Message}));
            EXPECT_TRUE(dialog.isVisible()) << "Ok goes no further";
            TypeInto(fontSize, "72");
            ClickButton(dialog, "sbtn_Ok");
        });
        ClosePreview();
        EXPECT_EQ(Execute({1}), mrOk);
        EXPECT_EQ(PreviewPages, 1);
        ASSERT_EQ(Report.PageCount(), 1);
        EXPECT_EQ(Report.Page(0).Content.Options.TextFontSize, 72);
    }
}

// A label longer than a PDF page may be (200 inches) is named and left out of the report; the
// others are shown.
TEST_P(OptionsDialog, ALabelLongerThanAPdfPageIsNamedAndLeftOut) {
    AddStock("S1");
    AddStock(std::string(3000, 'W'));
    AddStock("S3");
    Runner.ModalAnswers.push_back([](QDialog& dialog) { ClickButton(dialog, "sbtn_Ok"); });
    ClosePreview();
    // A label that is left out does not make the run fail: the result is mrOk and the preview
    // still opens with the other two.
    EXPECT_EQ(Execute({1, 2, 3}), mrOk);
    ASSERT_EQ(Runner.Messages.size(), 1);
    // The message counts labels from 1 and cuts the serial number of 3000 characters to its first
    // 40, followed by dots.
    const QString message = Runner.Messages[0];
    EXPECT_TRUE(message.startsWith("These labels are longer than a PDF page can be (200 inches) "
                                   "and are left out:\nlabel 2, \"" +
                                   QString(40, 'W') + "...\": "))
        << message.toStdString();
    // 200 inches of 25.4 mm are 5,080 mm. The label's own length, which stands before this ending,
    // is not compared.
    EXPECT_TRUE(message.endsWith(" mm, longer than 5,080.0 mm")) << message.toStdString();
    EXPECT_EQ(PreviewPages, 2);
    ASSERT_EQ(Report.PageCount(), 2);
    // The pages close up over the gap: the third record's label is page 1, counted from 0.
    EXPECT_EQ(Report.Page(1).Content.SerialNo, "S3");
}

TEST_P(OptionsDialog, NothingToPrintWhenTheRecordsAreGoneOrThereAreNoIds) {
    const auto deleted = AddStock("S1");
    ASSERT_TRUE(DataMan->DeleteRecord(deleted));
    Report.AddPage();
    for (const std::vector<std::int64_t>& ids :
         {std::vector{deleted}, std::vector<std::int64_t>{}}) {
        const std::string idList = std::to_string(ids.size()) + " IDs";
        Runner.Messages.clear();
        Runner.ModalTitles.clear();
        Runner.ModalAnswers.push_back([](QDialog& dialog) { ClickButton(dialog, "sbtn_Ok"); });
        // The records are looked for after Ok, so the options dialog still opens and needs its
        // answer. Execute then gives the message and returns mrAbort. A preview would show up as a
        // second window title.
        EXPECT_EQ(Execute(ids), mrAbort) << idList;
        EXPECT_EQ(Runner.Messages, QStringList({"Nothing to print"})) << idList;
        EXPECT_EQ(Runner.ModalTitles.size(), 1) << "no preview for " << idList;
    }
}

INSTANTIATE_TEST_SUITE_P(Tapes, OptionsDialog, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
