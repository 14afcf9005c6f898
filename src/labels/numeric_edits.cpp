#include "labels/numeric_edits.h"

#include "dialogs/dialog_runner.h"
#include "labels/locale_numbers.h"

#include <QFocusEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <cmath>

namespace {

constexpr int kLabelSpacing = 6;
constexpr int kShownDecimals = 1;

// Digits, an optional leading minus sign and, for decimals, the locale's separators: the
// characters a number can hold. Whether they form one is decided when the focus leaves.
QValidator* NumberCharacters(const QLocale& locale, bool decimals, QObject* parent) {
    QString pattern = QStringLiteral("-?[0-9");
    if (decimals) {
        pattern += QRegularExpression::escape(locale.groupSeparator()) +
                   QRegularExpression::escape(locale.decimalPoint());
    }
    pattern += QStringLiteral("]*");
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

} // namespace

NumericEdit::NumericEdit(DialogRunner& runner, const QString& caption, bool decimals,
                         QWidget* parent)
    : QLineEdit(parent), FRunner(runner), FLabel(new QLabel(caption, parent)) {
    setValidator(NumberCharacters(locale(), decimals, this));
    FLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLabel->setBuddy(this);
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only a move to another control leaves the edit; a context menu or a switch to another
    // window does not.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        return;
    }
    if (CheckTyped()) {
        Accept(*TypedNumber());
    }
}

void NumericEdit::SetRange(double lowest, double highest) {
    FRange = {lowest, highest};
}

std::optional<double> NumericEdit::TypedNumber() const {
    const auto number = Parse(text());
    if (number && FRange && (*number < FRange->first || *number > FRange->second)) {
        return std::nullopt;
    }
    return number;
}

bool NumericEdit::CheckTyped() {
    if (TypedNumber()) {
        return true;
    }
    FRunner.ShowMessage(this, RefusalMessage());
    setFocus();
    return false;
}

// The text in place, or the field's name where there is no text; a number out of range is
// named with its field and the range.
QString NumericEdit::RefusalMessage() const {
    if (text().isEmpty()) {
        return QStringLiteral("%1 is not a valid number").arg(FLabel->text());
    }
    if (FRange && Parse(text())) {
        return QStringLiteral("%1 %2 is not a valid number: from %3 to %4")
            .arg(FLabel->text(), text())
            .arg(FRange->first)
            .arg(FRange->second);
    }
    return QStringLiteral("%1 is not a valid number").arg(text());
}

void NumericEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void NumericEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceLabel();
}

void NumericEdit::PlaceLabel() {
    const int width = FLabel->sizeHint().width();
    FLabel->setGeometry(x() - kLabelSpacing - width, y(), width, height());
}

std::optional<double> IntegerEditRules::Parse(const QLocale& locale, const QString& text) {
    bool ok = false;
    const int number = locale.toInt(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

QString IntegerEditRules::Shown(const QLocale&, int value) {
    return QString::number(value);
}

std::optional<double> FloatEditRules::Parse(const QLocale& locale, const QString& text) {
    return ReadNumber(locale, text);
}

double FloatEditRules::Rounded(double number) {
    return std::round(number * 10) / 10;
}

QString FloatEditRules::Shown(const QLocale& locale, double value) {
    return ShownNumber(locale, value, kShownDecimals);
}
