/*
 * Edits two lengths as text and hands them back as integers once both are valid. read_length
 * parses a field, checks its range and reports a failure; accept stores the pair only after both
 * fields pass. After Cancel, x() and y() therefore still return the constructor's values.
 */
#include "view/ui/CDialogXY.h"

#include "database/db_lengths.h"
#include "foundation/c_number.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "view/SCREEN_GRID.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

// The length typed, or false with the message shown.
bool read_length(QLineEdit* edit, int32_t& out) {
    const CString text(edit->text().toUtf8().constData());
    const int32_t v = parse_length(text);
    // Zero, negative and too large results all fail here. The upper bound fits in int32_t, whose
    // maximum is 2,147,483,647.
    if (v >= 1 && v <= 1000000000) {
        out = v;
        return true;
    }
    // The message quotes the number as typed, not the database length parsed from it.
    const double typed = c_atof(text.GetString());
    show_error("%s is not a valid length.\nEnter a value larger than 0 and smaller or equal to %s",
               c_real_g(typed, 10).GetString(), format_db_length(1000000000).GetString());
    edit->setFocus();
    edit->selectAll();
    return false;
}

} // namespace

CDialogXY::CDialogXY(const QString& title, int32_t x, int32_t y, QWidget* parent)
    : QDialog(parent), x_(x), y_(y) {
    setWindowTitle(title);
    auto* form = new QFormLayout(this);
    x_edit_ = new QLineEdit(to_qt(format_db_length(x)), this);
    y_edit_ = new QLineEdit(to_qt(format_db_length(y)), this);
    form->addRow("&X:", x_edit_);
    form->addRow("&Y:", y_edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogXY::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialogXY::reject);
}

void CDialogXY::accept() {
    int32_t x = 0, y = 0;
    // The test stops at the first bad field, so two bad fields give one message, for x, and the
    // focus goes there.
    if (!read_length(x_edit_, x) || !read_length(y_edit_, y))
        return;
    x_ = x;
    y_ = y;
    QDialog::accept();
}

void run_grid_units_dialog(QWidget* parent) {
    CDialogXY dialog("Grid units", g_screen_grid.spacing_setting.x, g_screen_grid.spacing_setting.y,
                     parent);
    if (dialog.exec() == QDialog::Accepted)
        g_screen_grid.set_spacing(dialog.x(), dialog.y());
}
