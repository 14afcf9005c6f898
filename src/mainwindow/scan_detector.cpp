#include "mainwindow/scan_detector.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace {

bool IsTextField(const QWidget& widget) {
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        return combo->isEditable();
    }
    return qobject_cast<const QLineEdit*>(&widget) != nullptr ||
           qobject_cast<const QTextEdit*>(&widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr;
}

// A scanner presses Shift for each capital, between the characters of a scan.
bool IsModifierKey(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

bool EndsScan(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    default:
        return false;
    }
}

} // namespace

ScanDetector::ScanDetector(QWidget& window, QWidget* scanField)
    : QObject(&window), FWindow(window), FScanField(scanField) {
    FHoldTimer.setSingleShot(true);
    FHoldTimer.setInterval(kHoldTime);
    connect(&FHoldTimer, &QTimer::timeout, this, &ScanDetector::Release);
    qApp->installEventFilter(this);
}

ScanDetector::~ScanDetector() {
    qApp->removeEventFilter(this);
}

// A key event is sent first to the focus widget and then, while no one takes it, to its
// parents; only that first delivery counts, so each key is seen once.
QWidget* ScanDetector::KeyReceiver(QObject* watched) const {
    if (!watched->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != &FWindow) {
        return nullptr;
    }
    const QWidget* focus = QApplication::focusWidget();
    return focus == widget || (focus == nullptr && widget == &FWindow) ? widget : nullptr;
}

// A scanner types printable characters, capitals with Shift; anything with Ctrl, Alt or Meta
// is a command. A key without a timestamp, made up by a program rather than typed, has no
// pace to tell.
bool ScanDetector::MayHold(const QWidget& receiver, const QKeyEvent& key) const {
    if (key.timestamp() == 0 || (IsTextField(receiver) && &receiver != FScanField.data())) {
        return false;
    }
    const QString text = key.text();
    return !key.isAutoRepeat() && text.size() == 1 && text.at(0).isPrint() &&
           (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}

bool ScanDetector::AtScanPace(const QKeyEvent& key) const {
    return !FHeld.empty() && key.timestamp() != 0 &&
           key.timestamp() - FHeld.back().Timestamp <=
               static_cast<unsigned long long>(kScanKeyInterval.count());
}

bool ScanDetector::eventFilter(QObject* watched, QEvent* event) {
    if (FReleasing) {
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &FWindow &&
               TakeRelease(static_cast<const QKeyEvent&>(*event));
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    QWidget* receiver = KeyReceiver(watched);
    if (receiver == nullptr) {
        return false;
    }
    auto& key = static_cast<QKeyEvent&>(*event);
    if (IsModifierKey(key)) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // A key that may be part of a scan runs no shortcut (Enter would edit the row), so it
        // comes as a key press.
        if (MayHold(*receiver, key) || (EndsScan(key) && AtScanPace(key))) {
            key.accept();
            return true;
        }
        // The shortcut may run at once, without a key press: what was typed before goes first.
        Release();
        return false;
    }
    return HandleKeyPress(*receiver, key);
}

bool ScanDetector::HandleKeyPress(QWidget& receiver, QKeyEvent& key) {
    if (MayHold(receiver, key)) {
        if (!FHeld.empty() && !AtScanPace(key)) {
            Release();
        }
        FHeld.push_back(
            {&receiver, key.key(), static_cast<int>(key.modifiers()), key.text(), key.timestamp()});
        FHoldTimer.start();
        return true;
    }
    if (EndsScan(key) && AtScanPace(key)) {
        FHoldTimer.stop();
        QString text;
        for (const HeldKey& held : FHeld) {
            text += held.Text;
        }
        FHeld.clear();
        emit Scanned(text);
        return true;
    }
    Release();
    return OnKey && OnKey(key, &receiver);
}

// A held key's release is held with it, so that its widget gets the press before the release
// (a button clicks on the release of Space).
bool ScanDetector::TakeRelease(const QKeyEvent& key) {
    const auto held = std::find_if(FHeld.begin(), FHeld.end(), [&key](const HeldKey& press) {
        return press.Key == key.key() && !press.ReleaseHeld;
    });
    if (held == FHeld.end() || key.isAutoRepeat()) {
        return false;
    }
    held->ReleaseHeld = true;
    return true;
}

void ScanDetector::Release() {
    FHoldTimer.stop();
    const std::vector<HeldKey> held = std::exchange(FHeld, {});
    FReleasing = true;
    for (const HeldKey& key : held) {
        if (key.Receiver.isNull()) {
            continue;
        }
        QWidget* target = TypingTarget ? TypingTarget(key.Receiver) : key.Receiver.data();
        const auto modifiers = Qt::KeyboardModifiers(key.Modifiers);
        QKeyEvent press(QEvent::KeyPress, key.Key, modifiers, key.Text);
        press.setTimestamp(key.Timestamp);
        QCoreApplication::sendEvent(target, &press);
        if (key.ReleaseHeld) {
            QKeyEvent release(QEvent::KeyRelease, key.Key, modifiers, key.Text);
            release.setTimestamp(key.Timestamp);
            QCoreApplication::sendEvent(target, &release);
        }
    }
    FReleasing = false;
}
