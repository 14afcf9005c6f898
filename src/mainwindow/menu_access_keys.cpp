#include "mainwindow/menu_access_keys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

// The caption with "&" before the first free letter, word starts (after a blank or a hyphen)
// first; unchanged when it has an access key or no letter is free. The letter is marked taken.
QString WithAccessKey(const QString& caption, QSet<QChar>& taken) {
    if (caption.contains(QLatin1Char('&'))) {
        taken.insert(QKeySequence::mnemonic(caption).toString().back().toLower());
        return caption;
    }
    const auto free = [&](qsizetype at) {
        return caption[at].isLetter() && !taken.contains(caption[at].toLower());
    };
    qsizetype chosen = -1;
    for (qsizetype at = 0; at < caption.size() && chosen < 0; ++at) {
        if ((at == 0 || !caption[at - 1].isLetterOrNumber()) && free(at)) {
            chosen = at;
        }
    }
    for (qsizetype at = 0; at < caption.size() && chosen < 0; ++at) {
        if (free(at)) {
            chosen = at;
        }
    }
    if (chosen < 0) {
        return caption;
    }
    taken.insert(caption[chosen].toLower());
    return QString(caption).insert(chosen, QLatin1Char('&'));
}

void GiveAccessKeys(const QList<QAction*>& entries) {
    QSet<QChar> taken;
    for (QAction* entry : entries) {
        if (!entry->isSeparator()) {
            entry->setText(WithAccessKey(entry->text(), taken));
        }
    }
}

} // namespace

void GiveAccessKeys(QMenuBar& bar) {
    GiveAccessKeys(bar.actions());
    for (QAction* entry : bar.actions()) {
        if (QMenu* menu = entry->menu()) {
            GiveAccessKeys(menu->actions());
        }
    }
}
