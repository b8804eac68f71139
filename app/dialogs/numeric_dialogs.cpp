#include "app/dialogs/numeric_dialogs.h"

#include "app/dialogs/text_dialogs.h"
#include "app/modal_dialogs.h"
#include "database/db_lengths.h"
#include "database/db_units.h"
#include "database/dialog_validators.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString qt(const CString& s) {
    return QString::fromUtf8(s.GetString());
}
CString text_of(const QLineEdit* e) {
    return e ? CString(e->text().toStdString()) : CString();
}

QLineEdit* new_edit(QWidget* owner, const CString& text) {
    auto* e = new QLineEdit(qt(text), owner);
    e->setMinimumWidth(160);
    return e;
}

CString first_step(void (*message)(CString&)) {
    CString format;
    message(format);
    return format;
}

} // namespace

CDialogNumberTemplate::CDialogNumberTemplate(const char* caption, const CString& text,
                                             QWidget* parent, unsigned template_id)
    : CExchangeDialog(parent, template_id) {
    setWindowTitle(qt(caption ? caption : ""));
    layout_ = new QVBoxLayout(this);
    QLineEdit* e = new_edit(this, text);
    add_field(k_id_number_edit, e);
    layout_->addWidget(e);
    add_ok_cancel(layout_);
    e->selectAll();
}

CString CDialogNumberTemplate::text() const {
    return text_of(edit(k_id_number_edit));
}

CDialogDouble::CDialogDouble(const char* caption, double* target, std::function<bool(double)> valid,
                             const char* range, QWidget* parent)
    : CDialogNumberTemplate(caption, format_cstring("%.10g", *target), parent), target_(target),
      valid_(std::move(valid)), range_(range) {}

bool CDialogDouble::DoDataExchange(DATA_EXCHANGE& dx) {
    return exchange_double(dx, text(), target_, valid_, range_);
}

CDialogCoord::CDialogCoord(const char* caption, int32_t* target, QWidget* parent)
    : CDialogCoord(caption, target, nullptr, parent) {}

CDialogCoord::CDialogCoord(const char* caption, int32_t* target, bool (*valid)(int32_t),
                           QWidget* parent)
    : CDialogNumberTemplate(caption, db_length_text(*target), parent), target_(target),
      valid_(valid) {
    if (valid == &is_positive_size)
        message_ = first_step(length_message);
    else if (valid == &is_valid_size)
        message_ = first_step(dimension_message);
    else
        message_ = first_step(coordinate_message);
}

bool CDialogCoord::DoDataExchange(DATA_EXCHANGE& dx) {
    return exchange_coord(dx, text(), target_, valid_, message_);
}

CDialogDim::CDialogDim(const char* caption, int32_t* db_target, bool as_coordinate, QWidget* parent)
    : CDialogNumberTemplate(caption, db_length_text(*db_target), parent), db_target_(db_target),
      as_coordinate_(as_coordinate) {}

CDialogDim::CDialogDim(const char* caption, VALUE_WITH_UNITS* value_target, bool as_coordinate,
                       QWidget* parent)
    : CDialogNumberTemplate(caption, value_target->to_text(), parent), value_target_(value_target),
      as_coordinate_(as_coordinate) {}

bool CDialogDim::DoDataExchange(DATA_EXCHANGE& dx) {
    return exchange_dim(dx, text(), db_target_, value_target_, as_coordinate_);
}

CDialogInt::CDialogInt(const char* caption, int32_t* target, int32_t min, int32_t max,
                       QWidget* parent)
    : CDialogNumberTemplate(caption, format_cstring("%d", *target), parent), target_(target),
      min_(min), max_(max) {}

bool CDialogInt::DoDataExchange(DATA_EXCHANGE& dx) {
    return exchange_int(dx, text(), target_, min_, max_);
}

CDialogEndpoints::CDialogEndpoints(const char* caption, lPOINT* first, lPOINT* second,
                                   QWidget* parent)
    : CExchangeDialog(parent, 954), first_(first), second_(second) {
    setWindowTitle(qt(caption ? caption : "Coordinates"));
    auto* layout = new QVBoxLayout(this);
    const CString texts[4] = {db_length_text(first->x), db_length_text(first->y),
                              second ? format_db_length(second->x) : CString(),
                              second ? format_db_length(second->y) : CString()};
    const int ids[4] = {k_id_first_x, k_id_first_y, k_id_second_x, k_id_second_y};
    for (int point = 0; point < 2; ++point) {
        auto* group = new QGroupBox(point == 0 ? "First Point" : "Second Point", this);
        auto* form = new QFormLayout(group);
        for (int axis = 0; axis < 2; ++axis) {
            QLineEdit* e = new_edit(group, texts[point * 2 + axis]);
            add_field(ids[point * 2 + axis], e);
            form->addRow(axis == 0 ? "X:" : "Y:", e);
            e->setEnabled(point == 0 || second != nullptr);
        }
        layout->addWidget(group);
    }
    add_ok_cancel(layout);
}

bool CDialogEndpoints::DoDataExchange(DATA_EXCHANGE& dx) {
    const CString texts[4] = {text_of(edit(k_id_first_x)), text_of(edit(k_id_first_y)),
                              text_of(edit(k_id_second_x)), text_of(edit(k_id_second_y))};
    return exchange_endpoints(dx, texts, first_, second_);
}

CDialogTwoDims::CDialogTwoDims(const char* caption, const char* first_label,
                               const char* second_label, VALUE_WITH_UNITS* first,
                               VALUE_WITH_UNITS* second, PAIR_CHECK check, QWidget* parent,
                               unsigned template_id)
    : CExchangeDialog(parent, template_id), first_(first), second_(second),
      check_(std::move(check)) {
    setWindowTitle(qt(caption ? caption : "Title"));
    layout_ = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const bool areas = template_id == 2075;
    QLineEdit* a = new_edit(this, areas ? first->to_area_text() : first->to_text());
    QLineEdit* b = new_edit(this, areas ? second->to_area_text() : second->to_text());
    add_field(k_id_number_edit, a);
    add_field(k_id_second_edit, b);
    form->addRow(qt(first_label ? first_label : "Label 1"), a);
    form->addRow(qt(second_label ? second_label : "Label 2"), b);
    layout_->addLayout(form);
    add_ok_cancel(layout_);
}

bool CDialogTwoDims::DoDataExchange(DATA_EXCHANGE& dx) {
    const CString texts[2] = {text_of(edit(k_id_number_edit)), text_of(edit(k_id_second_edit))};
    return exchange_two_dims(dx, texts, first_, second_, check_);
}

CDialogTwoAreas::CDialogTwoAreas(const char* caption, const char* first_label,
                                 const char* second_label, const char* info,
                                 VALUE_WITH_UNITS* first, VALUE_WITH_UNITS* second,
                                 PAIR_CHECK check, QWidget* parent)
    : CDialogTwoDims(caption, first_label, second_label, first, second, std::move(check), parent,
                     2075) {
    auto* label = new QLabel(qt(info ? info : "Info"), this);
    label->setWordWrap(true);
    layout_->insertWidget(1, label);
}

bool CDialogTwoAreas::DoDataExchange(DATA_EXCHANGE& dx) {
    const CString texts[2] = {text_of(edit(k_id_number_edit)), text_of(edit(k_id_second_edit))};
    return exchange_two_areas(dx, texts, first_, second_, check_);
}

CDialogXY::CDialogXY(const char* caption, lPOINT* target, uint32_t flags, bool (*valid)(int32_t),
                     void (*message)(CString&), std::function<void(CDialogXY&)> init,
                     QWidget* parent, unsigned template_id)
    : CExchangeDialog(parent, template_id), target_(target), flags_(flags), valid_(valid),
      message_(message) {
    if (caption)
        setWindowTitle(qt(caption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    QLineEdit* x =
        new_edit(this, (flags & 1) ? db_length_text(target->x) : format_cstring("%d", target->x));
    QLineEdit* y =
        new_edit(this, (flags & 2) ? db_length_text(target->y) : format_cstring("%d", target->y));
    add_field(k_id_x_edit, x);
    add_field(k_id_second_edit, y);
    form->addRow("&X:", x);
    form->addRow("&Y:", y);
    layout->addLayout(form);
    add_ok_cancel(layout);
    if (init)
        init(*this);
}

bool CDialogXY::DoDataExchange(DATA_EXCHANGE& dx) {
    return exchange_xy(dx, text_of(edit(k_id_x_edit)), text_of(edit(k_id_second_edit)), flags_,
                       valid_, message_, target_);
}

bool prompt_dimension(const char* caption, int32_t* length) {
    CDialogCoord dialog(caption, length, &is_valid_size);
    return run_modal(dialog) == QDialog::Accepted;
}

bool prompt_angle(double* degrees) {
    CDialogDouble dialog("Degrees (CounterClockWise)", degrees);
    return run_modal(dialog) == QDialog::Accepted;
}

bool prompt_positive_value(VALUE_WITH_UNITS& value, const char* caption) {
    CString text = VALUE_WITH_UNITS(value.in_display_unit(), current_user_unit()).to_text();
    if (!PromptText(caption, text))
        return false;
    const VALUE_WITH_UNITS answer(text, current_user_unit());
    if (answer.value > 0 && answer.unit >= 0) {
        value = answer;
        return true;
    }
    show_error("%s is not a valid value", text.GetString());
    return false;
}

DIM_VALUE DIM_VALUE::from_db_units(int32_t length) {
    DIM_VALUE v;
    v.set_db(length);
    return v;
}

DIM_VALUE DIM_VALUE::from_display(double value) {
    DIM_VALUE v;
    v.set_display(value);
    return v;
}

bool DIM_VALUE::prompt(const char* caption, bool as_coordinate) {
    CDialogDim dialog(caption, static_cast<VALUE_WITH_UNITS*>(this), as_coordinate);
    return run_modal(dialog) == QDialog::Accepted;
}
