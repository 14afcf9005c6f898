/*
 * Asks for a serial number in a small modal form. Execute builds the dialog on the stack, the
 * runner shows it, and the two buttons end it with the result code that Execute then checks.
 */
#include "mainwindow/find_serial_dialog.h"

#include "dialogs/dialog_runner.h"
#include "dialogs/modal_result.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

FindSerialDialog::FindSerialDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindSerial"));
    setWindowTitle(QStringLiteral("Find Serial"));
    auto* layout = new QFormLayout(this);
    edt_Serial = new QLineEdit(this);
    edt_Serial->setObjectName(QStringLiteral("edt_Serial"));
    edt_Serial->setMinimumWidth(240);
    layout->addRow(QStringLiteral("Serial No."), edt_Serial);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* find = buttons->addButton(QStringLiteral("Find"), QDialogButtonBox::AcceptRole);
    find->setObjectName(QStringLiteral("btn_Find"));
    // Enter in the field presses the default button, so typing and Enter are enough to search.
    find->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    layout->addRow(buttons);
    connect(find, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    edt_Serial->setFocus();
}

QString FindSerialDialog::Execute(DialogRunner& runner, QWidget* parent) {
    FindSerialDialog dialog(parent);
    // The text is copied out before the dialog is destroyed. Find on an empty field also returns
    // an empty text, just as Cancel does.
    return runner.RunModal(dialog) == mrOk ? dialog.edt_Serial->text() : QString();
}
