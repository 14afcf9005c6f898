#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

// Tells a barcode scanner's typing from a person's in one window. A scanner is a keyboard that
// types the bars' characters a few milliseconds apart and then Enter or Tab; a person never
// types that fast. Printable keys are held back while they come at a scanner's pace: when
// Enter or Tab follows at that pace they are a scan, otherwise they go on to the widget they
// were typed into as if never held. Text fields of the window take their keys unheld, as typed
// text, except the one field given, which takes scans too.
class ScanDetector : public QObject {
    Q_OBJECT
public:
    // The longest time from one key of a scan to the next, as the key events' own timestamps
    // tell it, so a busy event loop does not stretch it.
    static constexpr std::chrono::milliseconds kScanKeyInterval{30};
    // How long held keys wait for the next key before they go on as typed: long enough that a
    // scan delivered late by a busy event loop is not broken up.
    static constexpr std::chrono::milliseconds kHoldTime = 2 * kScanKeyInterval;

    // Watches the keys of `window` and its children, `scanField` (may be null) among the
    // fields that take scans.
    ScanDetector(QWidget& window, QWidget* scanField);
    ~ScanDetector() override;

    // Where keys a person typed into `receiver` go; unset, to the receiver itself.
    std::function<QWidget*(QWidget* receiver)> TypingTarget;
    // Sees every key pressed in the window that is no part of a scan, before it is delivered;
    // true takes the key away from the window.
    std::function<bool(const QKeyEvent& key, QWidget* receiver)> OnKey;

signals:
    // The characters of a scan, without its Enter or Tab.
    void Scanned(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldKey {
        QPointer<QWidget> Receiver;
        int Key;
        int Modifiers;
        QString Text;
        unsigned long long Timestamp;
        // Set once the key's release came and was held too.
        bool ReleaseHeld = false;
    };

    // The widget of the window that a key event sent to `watched` is for, or null.
    QWidget* KeyReceiver(QObject* watched) const;
    bool MayHold(const QWidget& receiver, const QKeyEvent& key) const;
    // True when the key follows the last held one at a scanner's pace.
    bool AtScanPace(const QKeyEvent& key) const;
    bool HandleKeyPress(QWidget& receiver, QKeyEvent& key);
    // True when the key's press is held and its release is taken to go with it.
    bool TakeRelease(const QKeyEvent& key);
    // Sends the held keys on as typed.
    void Release();

    QWidget& FWindow;
    QPointer<QWidget> FScanField;
    std::vector<HeldKey> FHeld;
    QTimer FHoldTimer;
    bool FReleasing = false;
};
