#include "mainwindow/stock_cell_painter.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {

// Whether every character of the text is a printable one of the Latin, Greek, Cyrillic or
// Armenian letters, digits and signs, written left to right without combining marks: texts
// the one-line layout here shows exactly as the style's item painting does. Any other text
// is painted by the style itself.
bool IsPlainLeftToRightText(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar character) {
        const char16_t code = character.unicode();
        return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code < 0x300) ||
               (code >= 0x370 && code < 0x590);
    });
}

// Whether the style draws anything but the text for the cell: its selection, hovering,
// alternate row colour or a background of its own.
bool HasPanel(const QStyleOptionViewItem& cell) {
    return (cell.state & (QStyle::State_Selected | QStyle::State_MouseOver)) ||
           (cell.features & QStyleOptionViewItem::Alternate) ||
           cell.backgroundBrush.style() != Qt::NoBrush;
}

// How many characters of a long text are laid out before it is known to need eliding: more
// than a cell of that width can show unless its characters are narrower than two pixels, and
// when they all fit after all the whole text is laid out instead.
qsizetype PrefixToLayOut(const QString& text, int width) {
    qsizetype length = std::max(16, width / 2);
    if (length >= text.size()) {
        return text.size();
    }
    if (text[length - 1].isHighSurrogate()) {
        ++length;
    }
    return length;
}

// The text's one line, as wide as the area it is aligned in.
QTextLine LayOutOneLine(QTextLayout& layout, const QTextOption& textOption, int width) {
    layout.setTextOption(textOption);
    // The glyphs shaped for the layout are kept for drawing it, not shaped a second time.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    return line;
}

QPalette::ColorGroup TextColorGroup(const QStyleOptionViewItem& cell) {
    if (!(cell.state & QStyle::State_Enabled)) {
        return QPalette::Disabled;
    }
    return cell.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

void DrawCellText(QPainter* painter, const QStyleOptionViewItem& cell, const QString& text,
                  const QStyle* style) {
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const QRect area = cell.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));

    const qsizetype prefix =
        cell.textElideMode == Qt::ElideRight ? PrefixToLayOut(text, area.width()) : text.size();
    QTextLayout layout(text.left(prefix), cell.font, cell.widget);
    QTextLine line = LayOutOneLine(layout, textOption, area.width());
    if (prefix < text.size() && line.naturalTextWidth() <= area.width()) {
        layout.setText(text);
        line = LayOutOneLine(layout, textOption, area.width());
    }
    if (line.naturalTextWidth() > area.width()) {
        // Eliding at the end keeps less than what fits the area, so the text up to a few
        // characters past the area's end elides as the whole text does.
        const QString overflowing = cell.textElideMode == Qt::ElideRight
                                        ? layout.text().left(line.xToCursor(area.width()) + 3)
                                        : layout.text();
        layout.setText(QFontMetrics(cell.font, cell.widget)
                           .elidedText(overflowing, cell.textElideMode, area.width()));
        line = LayOutOneLine(layout, textOption, area.width());
    }
    // The line aligns itself across the area; the area places it from top to bottom.
    const Qt::Alignment vertical = cell.displayAlignment & Qt::AlignVertical_Mask;
    const QRect placed = QStyle::alignedRect(cell.direction, vertical,
                                             QSizeF(area.width(), line.height()).toSize(), area);

    const QPalette::ColorGroup group = TextColorGroup(cell);
    painter->setPen(cell.palette.color(
        group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // Only a row lower than its text needs the clip that keeps the text in its cell.
    if (cell.rect.contains(placed)) {
        line.draw(painter, placed.topLeft());
        return;
    }
    painter->save();
    painter->setClipRect(cell.rect, Qt::IntersectClip);
    line.draw(painter, placed.topLeft());
    painter->restore();
}

} // namespace

void StockCellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    // Other texts, pictures, check boxes and the focus frame (drawn over the text) are left to
    // the style, as its own item painting draws them; only the current cell has a focus frame.
    if (cell.direction != Qt::LeftToRight || (cell.state & QStyle::State_HasFocus) ||
        !cell.icon.isNull() || (cell.features & QStyleOptionViewItem::HasCheckIndicator) ||
        !IsPlainLeftToRightText(cell.text)) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        return;
    }
    const QString text = std::move(cell.text);
    cell.text.clear();
    // The panel, the selection and hovering as the style draws them for an empty cell; a cell
    // with none of them has nothing but its text to show.
    if (HasPanel(cell)) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    }
    if (!text.isEmpty()) {
        DrawCellText(painter, cell, text, style);
    }
}
