#pragma once
// A dialog of two lengths, x and y, in the user's unit (the grid units dialog). Each must be a
// valid positive size (1 to 1,000,000,000 database units); an invalid one keeps the dialog open
// with a message naming it.

#include <QDialog>

#include <cstdint>

class QLineEdit;

class CDialogXY : public QDialog {
    Q_OBJECT
public:
    CDialogXY(const QString& title, int32_t x, int32_t y, QWidget* parent = nullptr);

    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    QLineEdit* x_edit() const { return x_edit_; }
    QLineEdit* y_edit() const { return y_edit_; }

    void accept() override;

private:
    QLineEdit* x_edit_;
    QLineEdit* y_edit_;
    int32_t x_;
    int32_t y_;
};

// View > Grid > Units: edits the grid spacing; on OK the grid follows.
void run_grid_units_dialog(QWidget* parent);
