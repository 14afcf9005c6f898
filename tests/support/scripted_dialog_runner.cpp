/*
 * Plays the user's part in dialogs from queues that a test fills beforehand. A modal run or file
 * choice takes the front entry of its queue, and one that finds the queue empty records a test
 * failure and returns as if cancelled, so the code under test goes on instead of waiting. What was
 * shown or offered is recorded for the test to check.
 */
#include "support/scripted_dialog_runner.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ScriptedProgress : public ProgressSink {
public:
    ScriptedProgress(std::optional<std::int64_t> cancelAt, int& live)
        : FCancelAt(cancelAt), FLive(live) {
        ++FLive;
    }
    ~ScriptedProgress() override { --FLive; }
    ScriptedProgress(const ScriptedProgress&) = delete;
    ScriptedProgress& operator=(const ScriptedProgress&) = delete;

    // Returns false to ask for a cancel: with cancelAt 3, 2 steps done gives true and 3 gives
    // false; with none set, it is always true.
    bool Advance(std::int64_t done, std::int64_t) override {
        return !FCancelAt || done < *FCancelAt;
    }

private:
    std::optional<std::int64_t> FCancelAt;
    int& FLive;
};

} // namespace

int ScriptedDialogRunner::RunModal(QDialog& dialog) {
    ModalTitles << dialog.windowTitle();
    if (ModalAnswers.empty()) {
        ADD_FAILURE() << "no answer queued for the dialog \"" << dialog.windowTitle().toStdString()
                      << "\"";
        return QDialog::Rejected;
    }
    // Taken off the queue before it runs, so a dialog opened from inside this answer gets the next
    // one.
    Answer answer = std::move(ModalAnswers.front());
    ModalAnswers.pop_front();
    // Clears any result left from an earlier run; show() does not wait as exec() would, so the
    // answer runs right here.
    dialog.setResult(0);
    dialog.show();
    answer(dialog);
    if (dialog.isVisible()) {
        dialog.hide();
    }
    return dialog.result();
}

void ScriptedDialogRunner::ShowMessage(QWidget* parent, const QString& text) {
    if (OnMessage) {
        OnMessage(parent, text);
    }
    Messages << text;
}

QString ScriptedDialogRunner::ChooseSaveFileName(QWidget*, FileKind kind) {
    OfferedFilters.push_back(FileFilters(kind));
    if (SaveFileNames.empty()) {
        ADD_FAILURE() << "no save file name queued";
        return {};
    }
    QString name = SaveFileNames.front();
    SaveFileNames.pop_front();
    return SavedFileName(name, kind);
}

QString ScriptedDialogRunner::ChooseOpenFileName(QWidget*, FileKind kind) {
    OfferedFilters.push_back(FileFilters(kind));
    if (OpenFileNames.empty()) {
        ADD_FAILURE() << "no open file name queued";
        return {};
    }
    QString name = OpenFileNames.front();
    OpenFileNames.pop_front();
    return OpenedFileName(name, kind);
}

std::unique_ptr<ProgressSink> ScriptedDialogRunner::StartProgress(QWidget*, const QString& label) {
    ProgressLabels << label;
    return std::make_unique<ScriptedProgress>(CancelProgressAt, LiveProgress);
}

// Only the pointer `button` is stored, so its text has to live until the answer runs, as a string
// literal does.
void ScriptedDialogRunner::AnswerAndClick(std::function<void(QDialog&)> work, const char* button) {
    ModalAnswers.push_back([work = std::move(work), button](QDialog& dialog) {
        work(dialog);
        ClickButton(dialog, button);
    });
}

void ClickButton(QDialog& dialog, const char* objectName) {
    auto* button = dialog.findChild<QAbstractButton*>(objectName);
    ASSERT_NE(button, nullptr) << "no button " << objectName;
    QTest::mouseClick(button, Qt::LeftButton);
}
