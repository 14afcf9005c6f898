#pragma once

#include <QString>
#include <Qt>
#include <chrono>

// Types `text` into the widget with the keyboard focus as a keyboard does: each key first a
// chance for a shortcut, then its press and release, the press stamped `pace` after the one
// before; then `end` (Enter, Tab) at the same pace unless it is Qt::Key_unknown. The stamps
// of one call follow a second after those of the call before, so two calls never run together.
void TypeKeys(const QString& text, std::chrono::milliseconds pace, Qt::Key end = Qt::Key_Return);

// A scanner's pace and a quick person's.
inline constexpr std::chrono::milliseconds kScannerPace{5};
inline constexpr std::chrono::milliseconds kPersonPace{150};
