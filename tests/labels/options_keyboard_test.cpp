/*
 * These tests check how the option dialogs and the preview respond to the keyboard and to the
 * user's locale, and how the preview exports and fits a narrow window. Answers are queued in the
 * order in which the dialogs open, options before preview, and run while Execute is under way. The
 * locale is an application-wide default, so a test sets it before calling Execute, and the fixture
 * puts the earlier one back afterwards.
 */
#include "dialogs/modal_result.h"
#include "label_gui_fixture.h"
#include "labels/numeric_edits.h"
#include "labels/report_preview.h"
#include "labels/uOptions_BarCode12mm.h"
#include "labels/uoptions_barcode9mm.h"
#include "support/find_widget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QToolBar>

namespace {

using Execute = int (*)(TDataMan&, const std::vector<std::int64_t>&, LabelReport&, DialogRunner&,
                        QWidget*);
// The keyboard test runs both dialogs; the locale and preview tests go through the 12 mm one.
const Execute kDialogs[] = {&TOptions_BarCode12mm::Execute, &TOptions_BarCode9mm::Execute};

// The two locales swap their signs: 1,234.5 in English is 1.234,5 in German, so a length or ratio
// written in the wrong form shows up.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// The name of the control that has the focus; an editable box's own line edit counts as the
// box.
QString FocusedName() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return QString();
    }
    // qobject_cast gives null for a parent of another class and also for no parent at all, so in
    // both cases the widget's own name is used.
    if (auto* box = qobject_cast<QComboBox*>(focus->parentWidget())) {
        return box->objectName();
    }
    return focus->objectName();
}

// Runs each dialog under the locale, as the default every widget takes.
class OptionsKeyboard : public LabelGuiTest {
protected:
    // The locale is restored here and not at the end of a test because a failing ASSERT leaves the
    // test body early, and the changed default would then reach later tests.
    void TearDown() override {
        QLocale::setDefault(FBefore);
        LabelGuiTest::TearDown();
    }

    // A default-constructed QLocale is a copy of the default in force, so this member holds the
    // locale from before the test body changes it.
    const QLocale FBefore;
};

TEST_F(OptionsKeyboard, TabReachesOkAndCancelEnterPressesOkEscapeCancels) {
    AddStock("S1");
    for (const Execute execute : kDialogs) {
        Runner.ModalAnswers.push_back([](QDialog& dialog) {
            Activate(dialog);
            FindOrStop<QComboBox>(dialog, "ComboBox1").setFocus(Qt::TabFocusReason);
            QStringList chain;
            // Nine steps go once round the ring: eight other controls and then ComboBox1 again,
            // where the focus started. The key is sent to the widget that has the focus at that
            // moment, since it moves with every step.
            for (int step = 0; step < 9; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                chain << FocusedName();
            }
            EXPECT_EQ(chain, (QStringList{"JLabeledIntegerEdit1", "CheckBox1", "ComboBox2",
                                          "CheckBox2", "JLabeledFloatEdit1", "CheckBox3", "sbtn_Ok",
                                          "sbtn_Cancel", "ComboBox1"}));
            // The focus is back in ComboBox1, so Escape has to get past the box and reach the
            // dialog.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_EQ(execute(*DataMan, {1}, Report, Runner, nullptr), mrCancel);

        Runner.ModalAnswers.push_back([](QDialog& dialog) {
            Activate(dialog);
            auto& ratio = FindOrStop<TJLabeledFloatEdit>(dialog, "JLabeledFloatEdit1");
            ratio.setFocus(Qt::TabFocusReason);
            QTest::keyClick(&ratio, Qt::Key_Return);
        });
        Runner.ModalAnswers.push_back([](QDialog& preview) { preview.accept(); });
        EXPECT_EQ(execute(*DataMan, {1}, Report, Runner, nullptr), mrOk)
            << "Enter in a field presses Ok and shows the preview";
        // An answer still in the queue would mean that the preview did not open after Enter.
        EXPECT_TRUE(Runner.ModalAnswers.empty());
        EXPECT_EQ(Report.PageCount(), 1);
    }
}

// The ratio is shown in the user's form and read in it, and the other of point and comma is
// read as the decimal sign where it groups no thousands.
TEST_F(OptionsKeyboard, TheRatioTakesTheUsersNumberForm) {
    AddStock("S1");
    struct RatioCase {
        QLocale Locale;
        const char* Shown;
        const char* Typed;
        double Ratio;
    };
    // In German the point groups thousands, but 2.5 and 2.25 have fewer than three digits after
    // it, so it is read as the decimal sign. 2.25 is then rounded to 2.3.
    const RatioCase cases[] = {
        {kEnglish, "3.0", "2.5", 2.5}, {kEnglish, "3.0", "2,5", 2.5}, {kGerman, "3,0", "2,5", 2.5},
        {kGerman, "3,0", "2.5", 2.5},  {kGerman, "3,0", "2.25", 2.3},
    };
    for (const RatioCase& c : cases) {
        SCOPED_TRACE(c.Locale.name().toStdString() + " " + c.Typed);
        // Widgets take the default locale when they are created, so it must be set before Execute
        // builds the dialog.
        QLocale::setDefault(c.Locale);
        Runner.ModalAnswers.push_back([&c](QDialog& dialog) {
            Activate(dialog);
            auto& ratio = FindOrStop<TJLabeledFloatEdit>(dialog, "JLabeledFloatEdit1");
            EXPECT_EQ(ratio.text(), c.Shown);
            ratio.setFocus(Qt::TabFocusReason);
            QTest::keyClick(&ratio, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&ratio, QString::fromLatin1(c.Typed));
            // Leaving the edit makes it rewrite its text, with one decimal and the locale's own
            // sign, whichever sign was typed: "2,5" becomes "2.5" in English.
            FindOrStop<QComboBox>(dialog, "ComboBox1").setFocus(Qt::TabFocusReason);
            EXPECT_EQ(ratio.text(), c.Locale.toString(c.Ratio, 'f', 1));
            ClickButton(dialog, "sbtn_Ok");
        });
        Runner.ModalAnswers.push_back([](QDialog& preview) { preview.accept(); });
        EXPECT_EQ(TOptions_BarCode12mm::Execute(*DataMan, {1}, Report, Runner, nullptr), mrOk);
        EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join('|').toStdString();
        ASSERT_EQ(Report.PageCount(), 1);
        EXPECT_DOUBLE_EQ(Report.Page(0).Barcodes[0].WideBarRatio(), c.Ratio);
    }
}

// The preview's status line writes its lengths in the user's form.
TEST_F(OptionsKeyboard, ThePreviewsLengthsTakeTheUsersNumberForm) {
    std::vector<std::int64_t> ids;
    for (int label = 0; label < 30; ++label) {
        ids.push_back(AddStock("SN-" + std::to_string(100000 + label), "MAT-100234"));
    }
    for (const QLocale& locale : {kEnglish, kGerman}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        Runner.ModalAnswers.push_back([](QDialog& dialog) { ClickButton(dialog, "sbtn_Ok"); });
        Runner.ModalAnswers.push_back([this, &locale](QDialog& preview) {
            double tape = 0;
            for (int page = 0; page < Report.PageCount(); ++page) {
                // The widths are added unrounded and the sum is rounded once, as rounding page by
                // page could give another total.
                tape += Report.Page(page).PaperWidth;
            }
            // From 1000 mm on the total is written with a group sign, a comma in English and a
            // point in German. A shorter tape would look the same in both and prove nothing.
            ASSERT_GT(tape, 1000);
            EXPECT_EQ(FindOrStop<QLabel>(preview, "lbl_Status").text(),
                      QStringLiteral("Label 1 of 30 · %1 mm · %2 mm of tape")
                          .arg(locale.toString(Report.Page(0).PaperWidth, 'f', 1),
                               locale.toString(qRound(tape))));
            preview.accept();
        });
        EXPECT_EQ(TOptions_BarCode12mm::Execute(*DataMan, ids, Report, Runner, nullptr), mrOk);
    }
}

// Export to PDF offers PDF files first, adds the ending and says in the status line what it
// wrote; on a narrow screen the zoom commands fold away before Print and Close.
TEST_F(OptionsKeyboard, ThePreviewSaysWhatItWroteAndKeepsPrintAndCloseInView) {
    for (const char* serial : {"S1", "S2", "S3"}) {
        AddStock(serial);
    }
    Runner.ModalAnswers.push_back([](QDialog& dialog) { ClickButton(dialog, "sbtn_Ok"); });
    // This is the answer to the file dialog. It is queued beforehand because triggering the export
    // inside the preview asks for a name at once.
    Runner.SaveFileNames.push_back(QString::fromStdString(Folder.File("labels")));
    Runner.ModalAnswers.push_back([this](QDialog& preview) {
        preview.findChild<QAction*>("act_ExportPdf")->trigger();
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Folder.File("labels.pdf"))));
        EXPECT_EQ(Runner.OfferedFilters.back(),
                  (QStringList{"PDF files (*.pdf)", "All files (*)"}));
        EXPECT_EQ(FindOrStop<QLabel>(preview, "lbl_Status").text(),
                  "3 labels written to labels.pdf");

        // A maximized or full-screen window need not take the size asked for, so the state is
        // reset before resizing.
        preview.setWindowState(Qt::WindowNoState);
        preview.resize(420, 300);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        // A button counts as shown if it is visible and lies wholly inside the window, which is
        // why its corner is first mapped to the preview's coordinates. widgetForAction gives null
        // for a bar without the action, so the search moves on to the next bar.
        const auto shown = [&preview](const char* name) {
            auto* action = preview.findChild<QAction*>(name);
            for (auto* bar : preview.findChildren<QToolBar*>()) {
                if (QWidget* button = bar->widgetForAction(action)) {
                    return button->isVisible() &&
                           preview.rect().contains(
                               QRect(button->mapTo(&preview, QPoint()), button->size()));
                }
            }
            return false;
        };
        EXPECT_TRUE(shown("act_Print"));
        EXPECT_TRUE(shown("act_Close"));
        EXPECT_FALSE(shown("act_WholePage")) << "the zoom commands fold first";
        // Accepting the preview ends its modal run, and Execute can then return mrOk.
        preview.accept();
    });
    EXPECT_EQ(TOptions_BarCode12mm::Execute(*DataMan, {1, 2, 3}, Report, Runner, nullptr), mrOk);
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join('|').toStdString();
}

} // namespace
