#pragma once
// The number prompts: one number, one length or coordinate, an integer, a point, two end
// points, two dimensions or two areas. Each takes a caption and the caller's variable, shows the
// variable in its edit fields (lengths in the current user unit), and on OK reads and checks the
// texts (app/dialog_exchange.h) and writes the caller's variable only when every check passed.
// Cancel changes nothing. Lengths are typed in the current user unit unless a unit word follows.
// User-interface thread only; run them with run_modal or the prompt functions below.

#include "app/dialog_exchange.h"
#include "app/dialogs/CExchangeDialog.h"

#include <cstdint>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// One edit (1280) under the caption; the base of the one-value prompts.
class CDialogNumberTemplate : public CExchangeDialog {
    Q_OBJECT
public:
    CDialogNumberTemplate(const char* caption, const CString& text, QWidget* parent = nullptr,
                          unsigned template_id = 249);
    CString text() const;

protected:
    QVBoxLayout* layout_;
};

class CDialogDouble : public CDialogNumberTemplate {
    Q_OBJECT
public:
    CDialogDouble(const char* caption, double* target, std::function<bool(double)> valid = {},
                  const char* range = nullptr, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    double* target_;
    std::function<bool(double)> valid_;
    const char* range_;
};

class CDialogCoord : public CDialogNumberTemplate {
    Q_OBJECT
public:
    // The coordinate range and its message.
    CDialogCoord(const char* caption, int32_t* target, QWidget* parent = nullptr);
    // is_positive_size takes the length message, is_valid_size the dimension message, anything
    // else the coordinate message.
    CDialogCoord(const char* caption, int32_t* target, bool (*valid)(int32_t),
                 QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    int32_t* target_;
    bool (*valid_)(int32_t);
    CString message_;
};

class CDialogDim : public CDialogNumberTemplate {
    Q_OBJECT
public:
    CDialogDim(const char* caption, int32_t* db_target, bool as_coordinate,
               QWidget* parent = nullptr);
    CDialogDim(const char* caption, VALUE_WITH_UNITS* value_target, bool as_coordinate,
               QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    int32_t* db_target_ = nullptr;
    VALUE_WITH_UNITS* value_target_ = nullptr;
    bool as_coordinate_;
};

class CDialogInt : public CDialogNumberTemplate {
    Q_OBJECT
public:
    // min == max: any integer.
    CDialogInt(const char* caption, int32_t* target, int32_t min, int32_t max,
               QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    int32_t* target_;
    int32_t min_, max_;
};

// "Coordinates": the first point, and the second (shown with format_db_length) when given.
class CDialogEndpoints : public CExchangeDialog {
    Q_OBJECT
public:
    CDialogEndpoints(const char* caption, lPOINT* first, lPOINT* second, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    lPOINT* first_;
    lPOINT* second_;
};

// Two labelled values (1280, 1281); CDialogTwoAreas adds an information line (1893).
class CDialogTwoDims : public CExchangeDialog {
    Q_OBJECT
public:
    CDialogTwoDims(const char* caption, const char* first_label, const char* second_label,
                   VALUE_WITH_UNITS* first, VALUE_WITH_UNITS* second, PAIR_CHECK check = {},
                   QWidget* parent = nullptr, unsigned template_id = 2074);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    QVBoxLayout* layout_;
    VALUE_WITH_UNITS* first_;
    VALUE_WITH_UNITS* second_;
    PAIR_CHECK check_;
};

class CDialogTwoAreas : public CDialogTwoDims {
    Q_OBJECT
public:
    CDialogTwoAreas(const char* caption, const char* first_label, const char* second_label,
                    const char* info, VALUE_WITH_UNITS* first, VALUE_WITH_UNITS* second,
                    PAIR_CHECK check = {}, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};

// "&X:" (1282) and "&Y:" (1281). flags bit 0 / 1: X / Y is a length (checked, stored in database
// units); an unflagged field is a plain number rounded to the nearest integer.
class CDialogXY : public CExchangeDialog {
    Q_OBJECT
public:
    CDialogXY(const char* caption, lPOINT* target, uint32_t flags, bool (*valid)(int32_t) = nullptr,
              void (*message)(CString&) = nullptr, std::function<void(CDialogXY&)> init = {},
              QWidget* parent = nullptr, unsigned template_id = 449);
    QLineEdit* x_edit() const { return edit(k_id_x_edit); }
    QLineEdit* y_edit() const { return edit(k_id_second_edit); }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    lPOINT* target_;
    uint32_t flags_;
    bool (*valid_)(int32_t);
    void (*message_)(CString&);
};

// A CDialogCoord for a size 0 .. 1,000,000,000 with the dimension message.
bool prompt_dimension(const char* caption, int32_t* length);
// "Degrees (CounterClockWise)", any number.
bool prompt_angle(double* degrees);
// The value in the user unit asked with PromptText; replaced when the answer is a number above
// 0 in a known unit, else "%s is not a valid value" is shown and the answer is false.
bool prompt_positive_value(VALUE_WITH_UNITS& value, const char* caption);

// The dimension prompts' name for a value with its unit.
struct DIM_VALUE : VALUE_WITH_UNITS {
    DIM_VALUE() = default;
    DIM_VALUE(const VALUE_WITH_UNITS& v) : VALUE_WITH_UNITS(v) {}
    static DIM_VALUE from_db_units(int32_t length);
    static DIM_VALUE from_display(double value);
    // A CDialogDim preset with the value's text; on OK the number and unit as typed.
    bool prompt(const char* caption, bool as_coordinate);
};
