/*
 * Supplies the wording for a lost server: a status line for a window that is already open, and a
 * Retry or Quit question for one that cannot start.
 */
#include "mainwindow/server_outage.h"

#include "dialogs/dialog_runner.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

QString UnreachableStatusText(const QString& countText, const QDateTime& since) {
    // The day is named only when the outage began on another one.
    const QString format = since.date() == QDate::currentDate()
                               ? QStringLiteral("HH:mm")
                               : QStringLiteral("yyyy-MM-dd HH:mm");
    // One arg call fills both places, so a percent sign in the count text cannot be mistaken for a
    // placeholder.
    return QStringLiteral("%1 - the server is not reachable since %2; the list is the one read "
                          "before, and changes wait until the server is back")
        .arg(countText, since.toString(format));
}

bool AskRetryWhileServerAway(DialogRunner& runner, QWidget* parent, const QString& reason) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    QStringLiteral("%1\n\nThe server is not reachable. Retry once it is back, or "
                                   "Quit.")
                        .arg(reason),
                    QMessageBox::NoButton, parent);
    QPushButton* retry = box.addButton(QStringLiteral("Retry"), QMessageBox::AcceptRole);
    retry->setObjectName(QStringLiteral("btn_Retry"));
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::RejectRole);
    quit->setObjectName(QStringLiteral("btn_Quit"));
    box.setDefaultButton(retry);
    // Escape or closing the box counts as Quit, so the comparison with retry below gives false for
    // them.
    box.setEscapeButton(quit);
    runner.RunModal(box);
    return box.clickedButton() == retry;
}
