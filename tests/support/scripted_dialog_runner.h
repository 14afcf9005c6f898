#pragma once

#include "dialogs/dialog_runner.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Stands in for the desktop's dialogs in tests: each modal run is answered by the next queued
// function, which works the shown dialog's controls and buttons; messages are recorded.
class ScriptedDialogRunner : public DialogRunner {
public:
    using Answer = std::function<void(QDialog&)>;

    int RunModal(QDialog& dialog) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    // The next queued name, completed with the kind's ending as the real dialogs do.
    QString ChooseSaveFileName(QWidget* parent, FileKind kind) override;
    QString ChooseOpenFileName(QWidget* parent, FileKind kind) override;
    std::unique_ptr<ProgressSink> StartProgress(QWidget* parent, const QString& label) override;

    // Queues an answer that runs `work` on the shown dialog and then clicks the button with
    // that object name.
    void AnswerAndClick(std::function<void(QDialog&)> work, const char* button);

    // Answers for the coming modal runs, in order. A run with no answer left fails the test
    // and is cancelled.
    std::deque<Answer> ModalAnswers;
    // Names the file dialogs give, in order; an empty name is a cancelled dialog.
    std::deque<QString> SaveFileNames;
    std::deque<QString> OpenFileNames;
    // The filters each file dialog offered, in order.
    std::vector<QStringList> OfferedFilters;
    // Every message shown, in order.
    QStringList Messages;
    // The window title of every dialog run modally, in order.
    QStringList ModalTitles;
    // When set, a progress report asks to cancel once this many steps are done.
    std::optional<std::int64_t> CancelProgressAt;
    // Every progress label started, in order.
    QStringList ProgressLabels;
    // The progress reports started and not yet ended.
    int LiveProgress = 0;
    // Called with each message as it is shown, before it is recorded.
    std::function<void(QWidget* parent, const QString& text)> OnMessage;
};

// Clicks the button with that object name inside the dialog; fails the test when it is missing.
void ClickButton(QDialog& dialog, const char* objectName);
