/*
 * Pushes the wait cursor onto Qt's stack of override cursors, so each WaitBegins needs one
 * WaitEnds to pop it.
 */
#include "mainwindow/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::WaitCursor() {
    SetStoreWaitIndicator(this);
}

WaitCursor::~WaitCursor() {
    SetStoreWaitIndicator(nullptr);
}

void WaitCursor::WaitBegins() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void WaitCursor::WaitEnds() {
    QGuiApplication::restoreOverrideCursor();
}
