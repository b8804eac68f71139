/*
 * Edits three stored settings through one modal form. The constructor fills the controls from the
 * current settings, and run_skeleton_dialog shows the form and reports whether it ended in OK.
 * accept() reads both texts back through the two helpers above it and stores nothing until both
 * have passed, so a refused text or Cancel leaves the settings as they were.
 */
#include "polyops/ui/CSkeletonDlg.h"

#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "foundation/values_with_units.h"
#include "platform/ui/run_modal.h"
#include "polyops/skeleton.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The whole text as a D-code number from 4 to 99999; 0 when it is not one.
int dcode_number(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it; a value left by an earlier call would
    // refuse a good number.
    errno = 0;
    const long n = std::strtol(begin, &end, 10);
    while (end && *end == ' ')
        ++end;
    // "12 " gives 12; "12a", "3", "100000" and an empty text give 0.
    if (end == begin || !end || *end != '\0' || errno != 0 || n < 4 || n > 99999)
        return 0;
    return int(n);
}

// The text begins (after blanks) with a number: an optional sign, then a digit or a point and
// a digit.
bool starts_with_number(const std::string& text) {
    size_t k = text.find_first_not_of(' ');
    if (k == std::string::npos)
        return false;
    if (text[k] == '+' || text[k] == '-')
        ++k;
    if (k < text.size() && text[k] == '.')
        ++k;
    // "-.5" and "+2" pass, "mm" and "-" do not. A minus sign is let through here; accept() refuses
    // the negative length. The cast is needed because isdigit is undefined for negative char
    // values.
    return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]));
}

} // namespace

CSkeletonDlg::CSkeletonDlg(QWidget* parent, DCODE_BROWSER browse)
    : QDialog(parent), browse_dcode_(std::move(browse)) {
    setWindowTitle("Replace With Skeleton");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* group_layout = new QVBoxLayout(group);
    const char* const names[3] = {"&Complete", "Bac&kbone Only", "&Endpoints Only"};
    for (int k = 0; k < 3; ++k) {
        // Radio buttons with the same parent exclude each other, so one choice at most is checked;
        // its index is the value stored.
        types_[k] = new QRadioButton(names[k], group);
        group_layout->addWidget(types_[k]);
    }
    // A stored type above 2 would index past types_, so it selects Backbone Only.
    types_[g_skeleton_type <= 2 ? g_skeleton_type : 1]->setChecked(true);
    layout->addWidget(group);
    auto* form = new QFormLayout;
    width_ = new QLineEdit(
        QString::fromUtf8(g_skeleton_brush_width.to_text_with_unit().GetString()), this);
    form->addRow("Brush &Width:", width_);
    dcode_ =
        new QLineEdit(QString::number(g_app_settings.get(settings_field::default_dcode)), this);
    // Tests the member, since `browse` was moved from in the initializer list.
    if (browse_dcode_) {
        auto* row = new QHBoxLayout;
        row->addWidget(dcode_);
        browse_ = new QPushButton("<--- &Browse...", this);
        row->addWidget(browse_);
        connect(browse_, &QPushButton::clicked, this, [this] { browse_dcode_(dcode_, this); });
        form->addRow("&D Code for Skeleton", row);
    } else {
        form->addRow("&D Code for Skeleton", dcode_);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSkeletonDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CSkeletonDlg::accept() {
    const std::string width_text = width_->text().toStdString();
    const VALUE_WITH_UNITS width(CString(width_text.c_str()));
    // NaN, infinity and a negative unit are refused before to_db_size() converts the value. The
    // 1e6 limit applies to the number as typed, whatever its unit.
    if (!starts_with_number(width_text) || !std::isfinite(width.value) || width.unit < 0 ||
        width.to_db_size() < 0 || width.value > 1e6) {
        show_error_box("Brush Width: \"%s\" is not a valid length", width_text.c_str());
        width_->setFocus();
        return;
    }
    const std::string dcode_text = dcode_->text().toStdString();
    const int dcode = dcode_number(dcode_text);
    // 0 can mean failure because valid numbers start at 4.
    if (dcode == 0) {
        show_error_box("D Code for Skeleton: \"%s\" is not a D code from 4 to 99999",
                       dcode_text.c_str());
        dcode_->setFocus();
        return;
    }
    for (uint8_t k = 0; k < 3; ++k)
        if (types_[k]->isChecked())
            g_skeleton_type = k;
    g_skeleton_brush_width = width;
    g_app_settings.set(settings_field::default_dcode, int32_t(dcode));
    QDialog::accept();
}

bool run_skeleton_dialog(DCODE_BROWSER browse) {
    // activeWindow() may be null; the dialog then has no parent.
    CSkeletonDlg dialog(QApplication::activeWindow(), std::move(browse));
    return run_modal(dialog) == QDialog::Accepted;
}
