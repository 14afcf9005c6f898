#pragma once

#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <optional>
#include <utility>

class DialogRunner;
class QLabel;

// A line edit for a number with its caption on a label to its left. Only the characters of a
// number can be typed. When the focus leaves with a text that is not a number (an empty text,
// a number outside the edit's range), a message says so, the focus goes back and the value stays
// what it was; a valid text becomes the value and is shown in the edit's format.
class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    // The caption's label is placed in the parent beside the edit; `decimals` lets the
    // locale's separators be typed.
    NumericEdit(DialogRunner& runner, const QString& caption, bool decimals, QWidget* parent);

    QLabel* EditLabel() const { return FLabel; }

    // Numbers outside `lowest` to `highest` are not valid either; the message names the field
    // and the range.
    void SetRange(double lowest, double highest);
    // Whether the text is a valid number; when it is not, says so, gives the edit the focus
    // back and returns false.
    bool CheckTyped();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The typed text as this edit's number, or nothing when it is not one.
    virtual std::optional<double> Parse(const QString& text) const = 0;
    // Takes a valid number as the value and shows it.
    virtual void Accept(double number) = 0;
    // The typed text as a number within the range, so that a number typed but not yet left
    // counts.
    std::optional<double> TypedNumber() const;

private:
    void PlaceLabel();
    // What the message says of the text that is not a valid number.
    QString RefusalMessage() const;

    DialogRunner& FRunner;
    QLabel* FLabel;
    std::optional<std::pair<double, double>> FRange;
};

// Whole numbers, shown with the format "0".
struct IntegerEditRules {
    using Number = int;
    static constexpr bool kHasDecimals = false;
    static std::optional<double> Parse(const QLocale& locale, const QString& text);
    static int Rounded(double number) { return static_cast<int>(number); }
    static QString Shown(const QLocale& locale, int value);
};

// Decimal numbers rounded to one decimal, shown with the format "#,0.0".
struct FloatEditRules {
    using Number = double;
    static constexpr bool kHasDecimals = true;
    static std::optional<double> Parse(const QLocale& locale, const QString& text);
    static double Rounded(double number);
    static QString Shown(const QLocale& locale, double value);
};

// A numeric edit that holds its value as the rules' number.
template <typename Rules> class LabeledNumberEdit : public NumericEdit {
public:
    using Number = typename Rules::Number;

    LabeledNumberEdit(DialogRunner& runner, const QString& caption, QWidget* parent)
        : NumericEdit(runner, caption, Rules::kHasDecimals, parent) {}

    void SetValue(Number value) { Accept(value); }
    // The typed number, rounded by the rules, when the text is one (also before the focus has
    // left), else the value.
    Number Value() const {
        const auto typed = TypedNumber();
        return typed ? Rules::Rounded(*typed) : FValue;
    }

protected:
    std::optional<double> Parse(const QString& text) const override {
        return Rules::Parse(locale(), text);
    }
    void Accept(double number) override {
        FValue = Rules::Rounded(number);
        setText(Rules::Shown(locale(), FValue));
    }

private:
    Number FValue = 0;
};

class TJLabeledIntegerEdit : public LabeledNumberEdit<IntegerEditRules> {
    Q_OBJECT
public:
    using LabeledNumberEdit::LabeledNumberEdit;
};

class TJLabeledFloatEdit : public LabeledNumberEdit<FloatEditRules> {
    Q_OBJECT
public:
    using LabeledNumberEdit::LabeledNumberEdit;
};
