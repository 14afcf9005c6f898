#include "mainwindow/key_typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Key event stamps in milliseconds, growing through the test program as the system's do.
unsigned long long gStamp = 1'000'000;

Qt::Key KeyOf(QChar character) {
    const QChar upper = character.toUpper();
    return upper.unicode() < 0x80 ? static_cast<Qt::Key>(upper.unicode()) : Qt::Key_unknown;
}

void PressAndRelease(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    if (!qt_sendShortcutOverrideEvent(target, gStamp, key, modifiers, text)) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        press.setTimestamp(gStamp);
        QSpontaneKeyEvent::setSpontaneous(&press);
        qApp->notify(target, &press);
    }
    if (QWidget* now = QApplication::focusWidget()) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        release.setTimestamp(gStamp + 1);
        QSpontaneKeyEvent::setSpontaneous(&release);
        qApp->notify(now, &release);
    }
}

} // namespace

void TypeKeys(const QString& text, std::chrono::milliseconds pace, Qt::Key end) {
    gStamp += 1000;
    for (const QChar character : text) {
        gStamp += static_cast<unsigned long long>(pace.count());
        const bool capital = character.isUpper();
        PressAndRelease(KeyOf(character), capital ? Qt::ShiftModifier : Qt::NoModifier,
                        QString(character));
    }
    if (end != Qt::Key_unknown) {
        gStamp += static_cast<unsigned long long>(pace.count());
        PressAndRelease(end, Qt::NoModifier,
                        end == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\r"));
    }
}
