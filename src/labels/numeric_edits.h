#pragma once

#include <QLineEdit>
#include <optional>

class DialogRunner;
class QLabel;

// A line edit for a number with its caption on a label to its left. Only the characters of a
// number can be typed. When the focus leaves with a text that is not a number, a message says
// so, the focus goes back and the value stays what it was; a valid text becomes the value and
// is shown in the edit's format.
class TNumericEdit : public QLineEdit {
    Q_OBJECT
public:
    // The caption's label is placed in the parent beside the edit.
    TNumericEdit(DialogRunner& runner, const QString& caption, QWidget* parent);

    QLabel* EditLabel() const { return FLabel; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The typed text as this edit's number, or nothing when it is not one.
    virtual std::optional<double> Parse(const QString& text) const = 0;
    // Takes a valid number as the value and shows it.
    virtual void Accept(double number) = 0;
    // The typed text as a number, so that a number typed but not yet left counts.
    std::optional<double> TypedNumber() const { return Parse(text()); }

private:
    void PlaceLabel();

    DialogRunner& FRunner;
    QLabel* FLabel;
};

// Whole numbers, shown with the format "0".
class TJLabeledIntegerEdit : public TNumericEdit {
    Q_OBJECT
public:
    TJLabeledIntegerEdit(DialogRunner& runner, const QString& caption, QWidget* parent);

    void SetValue(int value);
    // The typed number when the text is one (also before the focus has left), else the value.
    int Value() const;

protected:
    std::optional<double> Parse(const QString& text) const override;
    void Accept(double number) override;

private:
    int FValue = 0;
};

// Decimal numbers rounded to one decimal, shown with the format "#,0.0".
class TJLabeledFloatEdit : public TNumericEdit {
    Q_OBJECT
public:
    TJLabeledFloatEdit(DialogRunner& runner, const QString& caption, QWidget* parent);

    void SetValue(double value);
    // The typed number rounded to one decimal when the text is one, else the value.
    double Value() const;

protected:
    std::optional<double> Parse(const QString& text) const override;
    void Accept(double number) override;

private:
    double FValue = 0;
};
