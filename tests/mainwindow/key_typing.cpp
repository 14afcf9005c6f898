/*
 * Sends key events with chosen time stamps to the focused widget, so the time between keys comes
 * from the stamps and not from real waiting. TypeKeys moves a shared stamp forward and sends each
 * character as a press and a release. The focus is looked up again for each event, so when a press
 * moves the focus, the release goes to the new widget.
 */
#include "mainwindow/key_typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Key event stamps in milliseconds, growing through the test program as the system's do.
unsigned long long gStamp = 1'000'000;

// Both 'a' and 'A' give Qt::Key_A. A character beyond ASCII gives Key_unknown and is carried by
// the event's text alone.
Qt::Key KeyOf(QChar character) {
    const QChar upper = character.toUpper();
    return upper.unicode() < 0x80 ? static_cast<Qt::Key>(upper.unicode()) : Qt::Key_unknown;
}

void Send(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text,
          unsigned long long stamp) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    if (type == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(target, stamp, key, modifiers, text)) {
        // A press taken by a shortcut must not arrive as typing too.
        return;
    }
    QKeyEvent event(type, key, modifiers, text);
    event.setTimestamp(stamp);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

void PressAndRelease(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    Send(QEvent::KeyPress, key, modifiers, text, gStamp);
    Send(QEvent::KeyRelease, key, modifiers, text, gStamp + 1);
}

} // namespace

void TypeKeys(const QString& text, std::chrono::milliseconds pace, Qt::Key end) {
    // From a stamp of 1000000, two characters at a pace of 5 are pressed at 1001005 and 1001010,
    // and the end key at 1001015.
    gStamp += 1000;
    for (const QChar character : text) {
        gStamp += static_cast<unsigned long long>(pace.count());
        // A capital comes with Shift pressed around it, as a keyboard sends it.
        if (character.isUpper()) {
            Send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, {}, gStamp - 1);
            PressAndRelease(KeyOf(character), Qt::ShiftModifier, QString(character));
            Send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, {}, gStamp + 2);
        } else {
            PressAndRelease(KeyOf(character), Qt::NoModifier, QString(character));
        }
    }
    if (end != Qt::Key_unknown) {
        gStamp += static_cast<unsigned long long>(pace.count());
        PressAndRelease(end, Qt::NoModifier,
                        end == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\r"));
    }
}
