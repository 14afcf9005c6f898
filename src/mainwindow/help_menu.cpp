#include "mainwindow/help_menu.h"

#include "dialogs/dialog_runner.h"
#include "store/uData.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int kManualWidth = 820;
constexpr int kManualHeight = 640;
// The README's picture of the window, narrow enough to stand beside the text.
constexpr int kManualPictureWidth = 560;

// The store as the user finds it: a file by its whole path, a server as the store names it.
QString StoreInUse() {
    const QString name = QString::fromStdString(DataMan->FileName());
    const QFileInfo file(name);
    return file.exists() ? file.absoluteFilePath() : name;
}

void ShowAbout(DialogRunner& runner, QWidget* window) {
    runner.ShowMessage(window,
                       QStringLiteral("Stock %1\n"
                                      "Licence: proprietary. All rights reserved; no licence to "
                                      "copy, change or pass on this program has been granted "
                                      "with it.\n"
                                      "Store in use: %2")
                           .arg(QStringLiteral(STOCK_VERSION), StoreInUse()));
}

// Pictures are shown at a width the manual's page takes, their proportions kept.
void FitPictures(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.isImageFormat()) {
                continue;
            }
            QTextImageFormat picture = format.toImageFormat();
            picture.setWidth(kManualPictureWidth);
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.fragment().position());
            cursor.setPosition(fragment.fragment().position() + fragment.fragment().length(),
                               QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
}

void ShowManual(DialogRunner& runner, QWidget* window) {
    QDialog manual(window);
    manual.setObjectName(QStringLiteral("dlg_Manual"));
    manual.setWindowTitle(QStringLiteral("Stock Manual"));
    manual.resize(kManualWidth, kManualHeight);
    auto* layout = new QVBoxLayout(&manual);
    auto* text = new QTextBrowser(&manual);
    text->setObjectName(QStringLiteral("txt_Manual"));
    text->setOpenExternalLinks(true);
    // The README names its picture by its path in the source tree, where the resource keeps it.
    text->setSearchPaths({QStringLiteral(":/manual")});
    QFile readme(QStringLiteral(":/manual/README.md"));
    if (readme.open(QIODevice::ReadOnly)) {
        text->setMarkdown(QString::fromUtf8(readme.readAll()));
        FitPictures(*text->document());
    }
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &manual);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &manual, &QDialog::reject);
    layout->addWidget(buttons);
    runner.RunModal(manual);
}

} // namespace

void AddHelpMenu(QMenuBar& bar, DialogRunner& runner, QWidget* window) {
    QMenu* help = bar.addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mnu_Help"));
    QAction* manual = help->addAction(QStringLiteral("Stock Manual"));
    manual->setObjectName(QStringLiteral("act_Manual"));
    manual->setShortcut(QKeySequence::HelpContents);
    QObject::connect(manual, &QAction::triggered, window,
                     [&runner, window] { ShowManual(runner, window); });
    QAction* about = help->addAction(QStringLiteral("About Stock"));
    about->setObjectName(QStringLiteral("act_About"));
    QObject::connect(about, &QAction::triggered, window,
                     [&runner, window] { ShowAbout(runner, window); });
}
