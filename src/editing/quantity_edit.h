#pragma once

#include <QLineEdit>
#include <QLocale>
#include <cstdint>
#include <optional>

// A quantity held as ten-thousandths in the display form "#,##0.####": grouped whole units,
// up to four decimals without trailing zeros, the locale's separators and minus sign.
QString FormatQuantityText(std::int64_t tenThousandths, const QLocale& locale);

// Reads a typed quantity as a decimal number and rounds it to four decimals, ties to even,
// without passing through a floating-point value. A group separator, or a space (plain,
// no-break or narrow no-break), is taken only where it groups three digits left of the
// decimal point ("12,345.5", "12 345,5"); where a separator does not ("1,5",
// "1,50"), it reads as the decimal point when the locale's two signs are the point and the
// comma and the text has no other separator, and otherwise the text is not a number. Empty
// when the text is not a number or lies outside the range of the count.
std::optional<std::int64_t> ParseQuantityText(const QString& text, const QLocale& locale);

// The numeric edit of a quantity: it shows the quantity it was given exactly and gives back
// the value typed, so a quantity that is not touched comes back unchanged.
class QuantityEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit QuantityEdit(QWidget* parent = nullptr);

    void SetQuantity(std::int64_t tenThousandths);
    // The typed value in ten-thousandths; 0 while the text is empty or cannot be read.
    std::int64_t Quantity() const;
    // Whether the text is empty or reads as a quantity; other text is refused until mended.
    bool IsReadable() const;
    // What the user is told beside the edit: how to type a number while the text cannot be
    // read, that an empty edit stores 0, and nothing while the text reads as a quantity.
    QString Hint() const;
};
