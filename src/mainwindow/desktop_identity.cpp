#include "mainwindow/desktop_identity.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>

namespace {

// The program carries the icon theme's pictures of its icon, one per size, so a window shows
// the icon also where it is not installed (a build folder, a package unpacked elsewhere).
QIcon ProgramIcon() {
    QIcon icon;
    QDirIterator images(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                        QDirIterator::Subdirectories);
    while (images.hasNext()) {
        icon.addFile(images.next());
    }
    return icon;
}

} // namespace

void ApplyDesktopIdentity(QGuiApplication& application) {
    application.setDesktopFileName(QStringLiteral(STOCK_APP_ID));
    application.setWindowIcon(ProgramIcon());
}
