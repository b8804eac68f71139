#pragma once
// The pages every stencil sheet ends with, the reduce/expand page (CStencilSwell) and the
// rounded-corners page (CRoundedCorners), the windows geometry page (CStencilSplit) and the
// geometry pages of the pair sheets (CStencilHomeBase, CStencilV). They
// read the stencil settings when built, check what was typed when the sheet's OK is pressed
// (a refusal shows its message, selects the field and keeps the sheet open) and store the
// settings in OnOK. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"

#include <cstdint>
#include <utility>
#include <vector>

class QLineEdit;
class QRadioButton;
class QCheckBox;
class QLabel;
class StencilPairPicture;

// The value check of a stencil text field on a saving exchange: the text must pass
// is_valid_stencil_value; the refusal's message is the text with its reason.
bool ddv_stencil_value(DATA_EXCHANGE& dx, int id, const CString& text);

class CStencilSwell : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_symmetrical = 1910,
        k_id_asymmetrical = 1917,
        k_id_value = 1918,
        k_id_left = 1919,
        k_id_right = 1920,
        k_id_bottom = 1921,
        k_id_top = 1922,
        k_id_left_label = 1913,
        k_id_right_label = 1914,
        k_id_top_label = 1915,
        k_id_bottom_label = 1916,
        k_id_note = 2027,
        k_id_unit_note = 2028
    };
    explicit CStencilSwell(bool pair_mode);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

    bool pair_mode() const { return pair_mode_; }
    int side_choice() const { return side_; }

private:
    void enable_fields();
    QLineEdit* edit(int slot) const;

    bool pair_mode_;
    int side_ = 0; // 0 symmetrical, 1 asymmetrical
};

class CRoundedCorners : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_round = 1937, k_id_radius = 1153 };
    CRoundedCorners();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;
};

class CStencilSplit : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_x = 1355,
        k_id_y = 1507,
        k_id_gap = 1505,
        k_id_diagonal = 1909,
        k_id_crosshatch = 2026,
        k_id_ascending = 2033,
        k_id_descending = 2034
    };
    CStencilSplit();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    int32_t gap_ = 0;
    int32_t num_x_ = 2;
    int32_t num_y_ = 2;
};

// The geometry of a homebase pair (dialog 1813) or, inverted, of an inverted homebase pair
// (dialog 1814): facing in or out, the nose and shoulder (inverted: nose, depth and feet)
// value texts, Split and Rounded (inverted also Simple), with a picture of the shape. On the
// inverted page Simple is enabled only while Rounded is checked, and the nose only unless
// both are.
class CStencilHomeBase : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_facing_in = 1925,
        k_id_facing_out = 1926,
        k_id_nose = 1929,
        k_id_shoulder = 1930, // depth when inverted
        k_id_feet = 1931,
        k_id_split = 1942,
        k_id_rounded = 1943,
        k_id_simple = 2016,
        k_id_note = 2027,
        k_id_unit_note = 2028,
        k_id_nose_label = 2029,
        k_id_picture = 2030
    };
    explicit CStencilHomeBase(bool inverted);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

    bool inverted() const { return inverted_; }
    StencilPairPicture* picture() const { return picture_; }

private:
    // The inverted page's two rules, and the picture.
    void follow_choices();
    // The value edits with their slots.
    std::vector<std::pair<int, int>> value_fields() const;

    bool inverted_;
    StencilPairPicture* picture_ = nullptr;
};

// The geometry of a V homebase pair (dialog 1854): depth and feet value texts.
class CStencilV : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_depth = 1930,
        k_id_feet = 1931,
        k_id_note = 2027,
        k_id_unit_note = 2028,
        k_id_picture = 2030
    };
    CStencilV();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;
};
