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
#include <utility>
#include <vector>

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

// Pictures are shown at a width the manual's page takes, their proportions kept. Their places
// are taken first as cursors, which follow the text, since a changed format may split the
// fragments being walked.
void FitPictures(QTextDocument& document) {
    std::vector<std::pair<QTextCursor, QTextImageFormat>> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) {
                continue;
            }
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            picture.setWidth(kManualPictureWidth);
            pictures.emplace_back(cursor, picture);
        }
    }
    for (auto& [cursor, picture] : pictures) {
        cursor.setCharFormat(picture);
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
