#pragma once

#include <QDateTime>
#include <QString>

class DialogRunner;
class QWidget;

// The status text while the server cannot be reached: the count of the rows kept from the last
// read, and since when the server is away, so nobody takes the list for the server's present.
QString UnreachableStatusText(const QString& countText, const QDateTime& since);

// Asks, when the window cannot start since the server is away, whether to try again: true for
// Retry, false for Quit. `reason` is the store's message.
bool AskRetryWhileServerAway(DialogRunner& runner, QWidget* parent, const QString& reason);
