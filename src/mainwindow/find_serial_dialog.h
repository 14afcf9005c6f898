#pragma once

#include <QDialog>

class DialogRunner;
class QLineEdit;

// A one-line field for a serial number, for a scanner that types too slowly to be told from a
// person, and for typing one by hand.
class FindSerialDialog : public QDialog {
    Q_OBJECT
public:
    // The serial number entered, empty when the dialog was cancelled.
    static QString Execute(DialogRunner& runner, QWidget* parent);

private:
    explicit FindSerialDialog(QWidget* parent);

    QLineEdit* edt_Serial = nullptr;
};
