#include "editing/quantity_edit.h"

#include <QValidator>
#include <algorithm>
#include <limits>

namespace {

constexpr int kDecimals = 4;
constexpr std::uint64_t kScale = 10000;
constexpr std::uint64_t kLargestPositive = std::numeric_limits<std::int64_t>::max();
// The count reaches one further below zero than above it.
constexpr std::uint64_t kLargestNegative = kLargestPositive + 1;

// 12,345.5 in the locale's form, as the hint's example.
constexpr std::int64_t kHintExample = 123455000;

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The spaces digits are grouped with: the plain one, and the no-break and narrow no-break
// spaces some locales write.
bool IsGroupingSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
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

// Whether the group separators of the whole part (if any) each stand before a group of three
// digits, with one to three digits before the first: "12,345" and "1,234,567" but not "1,5",
// "1,50" or ",5".
bool GroupsThousands(const QString& whole, const QString& groupSeparator) {
    if (groupSeparator.isEmpty() || !whole.contains(groupSeparator)) {
        return true;
    }
    const QStringList groups = whole.split(groupSeparator);
    if (groups.front().isEmpty() || groups.front().size() > 3) {
        return false;
    }
    return std::all_of(groups.begin() + 1, groups.end(),
                       [](const QString& group) { return group.size() == 3; });
}

// Whether the locale's two separators are the point and the comma, one for each role.
bool AreTheTwoDecimalSigns(const QString& decimalPoint, const QString& groupSeparator) {
    const QString point = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    return (decimalPoint == point && groupSeparator == comma) ||
           (decimalPoint == comma && groupSeparator == point);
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
        // Digits and separators that are not a number yet, or not one at all ("1,5.5"), stay
        // in the edit to be mended; the dialog shows that they cannot be read as they stand.
        QString rest = input.trimmed();
        TakeSign(rest, locale);
        rest.remove(locale.decimalPoint());
        rest.remove(locale.groupSeparator());
        rest.removeIf(IsGroupingSpace);
        if (std::all_of(rest.begin(), rest.end(), IsAsciiDigit)) {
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
    const QString decimalPoint = locale.decimalPoint();
    const QString groupSeparator = locale.groupSeparator();
    const qsizetype point = rest.indexOf(decimalPoint);
    QString whole = point < 0 ? rest : rest.left(point);
    QString fraction = point < 0 ? QString() : rest.mid(point + decimalPoint.size());
    // Spaces group thousands in any locale ("12 345"), but they are never a decimal sign and
    // do not mix with the locale's own separator.
    if (std::any_of(whole.begin(), whole.end(), IsGroupingSpace)) {
        if (!groupSeparator.isEmpty() && !IsGroupingSpace(groupSeparator.front()) &&
            whole.contains(groupSeparator)) {
            return std::nullopt;
        }
        for (QChar& c : whole) {
            if (IsGroupingSpace(c)) {
                c = QLatin1Char(' ');
            }
        }
        const QString space = QStringLiteral(" ");
        if (!GroupsThousands(whole, space)) {
            return std::nullopt;
        }
        whole.remove(space);
    }
    if (!GroupsThousands(whole, groupSeparator)) {
        // "1,5" where the point is the decimal sign: a lone comma (or a lone point where the
        // comma is) was meant as the decimal sign, not as a separator dropped at a wrong place.
        if (point >= 0 || whole.count(groupSeparator) != 1 ||
            !AreTheTwoDecimalSigns(decimalPoint, groupSeparator)) {
            return std::nullopt;
        }
        const qsizetype sign = whole.indexOf(groupSeparator);
        fraction = whole.mid(sign + groupSeparator.size());
        whole.truncate(sign);
    }
    whole.remove(groupSeparator);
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

QuantityEdit::QuantityEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QuantityValidator(this));
    // Leaving the edit shows the typed value in the display form, as it will be stored.
    connect(this, &QLineEdit::editingFinished, this, [this] { SetQuantity(Quantity()); });
}

void QuantityEdit::SetQuantity(std::int64_t tenThousandths) {
    setText(FormatQuantityText(tenThousandths, locale()));
}

std::int64_t QuantityEdit::Quantity() const {
    return ParseQuantityText(text(), locale()).value_or(0);
}

bool QuantityEdit::IsReadable() const {
    return text().trimmed().isEmpty() || ParseQuantityText(text(), locale()).has_value();
}

QString QuantityEdit::Hint() const {
    if (text().trimmed().isEmpty()) {
        return QStringLiteral("empty means 0");
    }
    if (!IsReadable()) {
        return QStringLiteral("Type a number like %1")
            .arg(FormatQuantityText(kHintExample, locale()));
    }
    return QString();
}
