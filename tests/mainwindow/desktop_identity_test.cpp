#include "mainwindow/desktop_identity.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTextStream>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The value of `key` in the desktop entry at `path`; empty when the key is missing.
QString DesktopEntryValue(const QString& path, const QString& key) {
    QFile entry(path);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QTextStream lines(&entry);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        if (line.startsWith(key + QLatin1Char('='))) {
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

// The running program names the desktop entry that the package installs, that entry names
// the icon, and every window shows that icon: each size the icon theme gets, pixel for pixel.
TEST(DesktopIdentityTest, TheWindowsNameTheInstalledEntryAndShowItsIcon) {
    ApplyDesktopIdentity(*qGuiApp);
    const QString id = QGuiApplication::desktopFileName();
    ASSERT_FALSE(id.isEmpty());
    const QString entry = QStringLiteral(STOCK_PACKAGING_DIR "/") + id + ".desktop";
    ASSERT_TRUE(QFile::exists(entry)) << entry.toStdString();
    EXPECT_EQ(DesktopEntryValue(entry, QStringLiteral("Icon")), id);

    const QIcon windowIcon = QWidget().windowIcon();
    const QDir themeSizes(QStringLiteral(STOCK_ICON_DIR));
    const QStringList sizes = themeSizes.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(sizes.isEmpty());
    for (const QString& size : sizes) {
        const QImage themeImage = QImage(themeSizes.filePath(size + "/apps/" + id + ".png"))
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(themeImage.isNull()) << size.toStdString();
        const QImage shown = windowIcon.pixmap(themeImage.size())
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(shown == themeImage) << size.toStdString();
    }
}

} // namespace
