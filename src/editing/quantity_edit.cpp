#include "editing/quantity_edit.h"

#include <QValidator>
#include <limits>

namespace {

constexpr int kDecimals = 4;
constexpr std::uint64_t kScale = 10000;
constexpr std::uint64_t kLargestPositive = std::numeric_limits<std::int64_t>::max();
// The count reaches one further below zero than above it.
constexpr std::uint64_t kLargestNegative = kLargestPositive + 1;

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString GroupedDigits(std::uint64_t wholeUnits, const QString& groupSeparator) {
    const QString digits = QString::number(wholeUnits);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += groupSeparator;
        }
        grouped += digits[i];
    }
    return grouped;
}

// Takes a leading minus or plus sign off the text; true when it was a minus.
bool TakeSign(QString& text, const QLocale& locale) {
    for (const QString& minus : {locale.negativeSign(), QStringLiteral("-")}) {
        if (text.startsWith(minus)) {
            text.remove(0, minus.size());
            return true;
        }
    }
    for (const QString& plus : {locale.positiveSign(), QStringLiteral("+")}) {
        if (text.startsWith(plus)) {
            text.remove(0, plus.size());
            return false;
        }
    }
    return false;
}

// Whether the digits dropped after the fourth decimal make the kept value go up by one:
// above a half always, exactly a half only when the kept value is odd.
bool RoundsUp(QStringView dropped, std::uint64_t kept) {
    if (dropped.isEmpty() || dropped[0] < QLatin1Char('5')) {
        return false;
    }
    if (dropped[0] > QLatin1Char('5')) {
        return true;
    }
    for (QChar c : dropped.mid(1)) {
        if (c != QLatin1Char('0')) {
            return true;
        }
    }
    return kept % 2 == 1;
}

// Accepts what can become a quantity while it is being typed, in the edit's locale.
class QuantityValidator : public QValidator {
public:
    explicit QuantityValidator(QWidget* edit) : QValidator(edit), FEdit(edit) {}

    State validate(QString& input, int&) const override {
        const QLocale locale = FEdit->locale();
        if (ParseQuantityText(input, locale)) {
            return Acceptable;
        }
        QString rest = input.trimmed();
        TakeSign(rest, locale);
        if (rest.isEmpty() || rest == locale.decimalPoint()) {
            return Intermediate;
        }
        return Invalid;
    }

private:
    QWidget* FEdit;
};

} // namespace

QString FormatQuantityText(std::int64_t tenThousandths, const QLocale& locale) {
    const bool negative = tenThousandths < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    QString text = negative ? locale.negativeSign() : QString();
    text += GroupedDigits(magnitude / kScale, locale.groupSeparator());
    QString fraction =
        QStringLiteral("%1").arg(magnitude % kScale, kDecimals, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    if (!fraction.isEmpty()) {
        text += locale.decimalPoint() + fraction;
    }
    return text;
}

std::optional<std::int64_t> ParseQuantityText(const QString& text, const QLocale& locale) {
    QString rest = text.trimmed();
    const bool negative = TakeSign(rest, locale);
    const qsizetype point = rest.indexOf(locale.decimalPoint());
    QString whole = point < 0 ? rest : rest.left(point);
    const QString fraction = point < 0 ? QString() : rest.mid(point + locale.decimalPoint().size());
    whole.remove(locale.groupSeparator());
    if (whole.isEmpty() && fraction.isEmpty()) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    for (QChar c : whole) {
        if (!IsAsciiDigit(c)) {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c.unicode() - '0');
        if (magnitude > (kLargestPositive / kScale - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    magnitude *= kScale;
    for (QChar c : fraction) {
        if (!IsAsciiDigit(c)) {
            return std::nullopt;
        }
    }
    const QString kept = fraction.left(kDecimals).leftJustified(kDecimals, QLatin1Char('0'));
    magnitude += kept.toULongLong();
    if (RoundsUp(QStringView(fraction).mid(kDecimals), magnitude)) {
        ++magnitude;
    }
    if (magnitude > (negative ? kLargestNegative : kLargestPositive)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

TQuantityEdit::TQuantityEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QuantityValidator(this));
    // Leaving the edit shows the typed value in the display form, as it will be stored.
    connect(this, &QLineEdit::editingFinished, this, [this] { SetQuantity(Quantity()); });
}

void TQuantityEdit::SetQuantity(std::int64_t tenThousandths) {
    setText(FormatQuantityText(tenThousandths, locale()));
}

std::int64_t TQuantityEdit::Quantity() const {
    return ParseQuantityText(text(), locale()).value_or(0);
}
