#include "labels/numeric_edits.h"

#include "dialogs/dialog_runner.h"

#include <QFocusEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <cmath>

namespace {

constexpr int kLabelSpacing = 6;
constexpr int kDecimals = 1;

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

// The locale with group separators shown, for the format "#,0.0".
QLocale Grouped(QLocale locale) {
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

double RoundToOneDecimal(double number) {
    return std::round(number * 10) / 10;
}

} // namespace

TNumericEdit::TNumericEdit(DialogRunner& runner, const QString& caption, QWidget* parent)
    : QLineEdit(parent), FRunner(runner), FLabel(new QLabel(caption, parent)) {
    FLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLabel->setBuddy(this);
}

void TNumericEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only a move to another control leaves the edit; a context menu or a switch to another
    // window does not.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        return;
    }
    if (const auto number = TypedNumber()) {
        Accept(*number);
        return;
    }
    FRunner.ShowMessage(this, QStringLiteral("%1 is not a valid number").arg(text()));
    setFocus();
}

void TNumericEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void TNumericEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceLabel();
}

void TNumericEdit::PlaceLabel() {
    const int width = FLabel->sizeHint().width();
    FLabel->setGeometry(x() - kLabelSpacing - width, y(), width, height());
}

TJLabeledIntegerEdit::TJLabeledIntegerEdit(DialogRunner& runner, const QString& caption,
                                           QWidget* parent)
    : TNumericEdit(runner, caption, parent) {
    setValidator(NumberCharacters(locale(), false, this));
}

void TJLabeledIntegerEdit::SetValue(int value) {
    Accept(value);
}

int TJLabeledIntegerEdit::Value() const {
    const auto typed = TypedNumber();
    return typed ? static_cast<int>(*typed) : FValue;
}

std::optional<double> TJLabeledIntegerEdit::Parse(const QString& text) const {
    bool ok = false;
    const int number = locale().toInt(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

void TJLabeledIntegerEdit::Accept(double number) {
    FValue = static_cast<int>(number);
    setText(QString::number(FValue));
}

TJLabeledFloatEdit::TJLabeledFloatEdit(DialogRunner& runner, const QString& caption,
                                       QWidget* parent)
    : TNumericEdit(runner, caption, parent) {
    setValidator(NumberCharacters(locale(), true, this));
}

void TJLabeledFloatEdit::SetValue(double value) {
    Accept(value);
}

double TJLabeledFloatEdit::Value() const {
    const auto typed = TypedNumber();
    return typed ? RoundToOneDecimal(*typed) : FValue;
}

std::optional<double> TJLabeledFloatEdit::Parse(const QString& text) const {
    bool ok = false;
    const double number = locale().toDouble(text, &ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

void TJLabeledFloatEdit::Accept(double number) {
    FValue = RoundToOneDecimal(number);
    setText(Grouped(locale()).toString(FValue, 'f', kDecimals));
}
