/*
 * Builds the property pages on which the stencil settings are edited: reduce/expand, rounded
 * corners, the window grid, and the homebase, inverted homebase and V geometries. A page fills its
 * controls from g_app_settings in its constructor, checks them in DoDataExchange when saving, and
 * writes them back in OnOK. Value texts go through is_valid_stencil_value twice, first to refuse
 * bad input and then to get the normal form that is stored. Several pages share the stencil_flags
 * byte, so each reads it again in OnOK and changes only its own bits.
 */
#include "stencil/ui/stencil_pages.h"

#include "database/db_lengths.h"
#include "database/dialog_validators.h"
#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "foundation/values_with_units.h"
#include "stencil/stencil_model.h"
#include "stencil/stencil_settings.h"
#include "stencil/ui/stencil_pair_picture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// An id without a line edit gives an empty text, the same as an edit left blank. Blanks around the
// typed text are dropped.
CString text_of(const CPropertyPage& page, int id) {
    auto* line = qobject_cast<QLineEdit*>(page.field(id));
    return line ? CString(line->text().trimmed().toStdString()) : CString();
}

QLineEdit* line_edit(const CString& text, QWidget* parent) {
    return new QLineEdit(QString::fromStdString(text.str()), parent);
}

// Names the unit that is current when the page is built; the label made from it is not refreshed
// later.
CString unit_note() {
    CString note;
    note.Format("If no units appear (only number) the default unit, '%s', will be assumed",
                current_unit_name());
    return note;
}

// Checks each value edit of a geometry page, in order.
bool ddv_value_fields(const CPropertyPage& page, DATA_EXCHANGE& dx,
                      const std::vector<std::pair<int, int>>& fields) {
    // Stops at the first failure, so the user gets one message, for the first bad edit in list
    // order.
    for (const auto& field : fields) {
        if (!ddv_stencil_value(dx, field.first, text_of(page, field.first)))
            return false;
    }
    return true;
}

// Stores the normal form of each value edit into its slot.
void store_value_fields(const CPropertyPage& page, const std::vector<std::pair<int, int>>& fields) {
    for (const auto& [id, slot] : fields) {
        CString value = text_of(page, id);
        // A refused value holds an error message by now and not a number, which is why only an
        // accepted one is stored. An accepted one is already in normal form and short enough for
        // its slot.
        if (is_valid_stencil_value(value))
            set_stencil_value_text(slot, value);
    }
}

// The two notes of a geometry page.
void add_value_notes(QLayout* layout, QLabel* note, QLabel* unit) {
    note->setWordWrap(true);
    unit->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(unit);
}

// An integer 1 .. 1000 typed in the field.
bool ddv_count(DATA_EXCHANGE& dx, int id, const CString& text, int32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text.GetString(), &end, 10);
    // strtol must have stopped at the terminator, so 12a and 2.5 are refused. A number too large
    // for long comes back as the limit of long and fails the range test. The caller's variable is
    // written only after all of this holds.
    const bool ok = !text.IsEmpty() && end && *end == '\0' && v >= 1 && v <= 1000;
    if (!ok) {
        CString message;
        message.Format("%s is not a valid value.\nEnter a value between 1 and 1000",
                       text.GetString());
        return dx.fail(id, message);
    }
    out = int32_t(v);
    return true;
}

} // namespace

bool ddv_stencil_value(DATA_EXCHANGE& dx, int id, const CString& text) {
    // Does nothing while loading or after an earlier failure, so the first message stands.
    if (!dx.saving || !dx.ok())
        return dx.ok();
    // Checked on a copy because is_valid_stencil_value rewrites its argument. On failure the copy
    // is the message that goes to fail.
    CString checked = text;
    if (is_valid_stencil_value(checked))
        return true;
    return dx.fail(id, checked);
}

CStencilSwell::CStencilSwell(bool pair_mode) : CPropertyPage("Reduce/Expand", 1810), pair_mode_(pair_mode) {
    // side_ holds the same number as the button's id in the group, 0 symmetrical and 1
    // asymmetrical, so the click handler can assign the id directly.
    side_ = (g_app_settings.get(settings_field::stencil_flags) & stencil_flag::asymmetrical) ? 1 : 0;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        "Reduce or expand outline of pads\nUse negative values to reduce, positive to expand", this));
    auto* symmetrical = add(k_id_symmetrical, new QRadioButton("&Symmetrical (same on all sides)", this));
    auto* asymmetrical = add(k_id_asymmetrical, new QRadioButton("&Asymmetrical", this));
    auto* group = new QButtonGroup(this);
    group->addButton(symmetrical, 0);
    group->addButton(asymmetrical, 1);
    (side_ ? asymmetrical : symmetrical)->setChecked(true);
    layout->addWidget(symmetrical);
    // Both sets of edits are filled whatever the mode, so switching the radio button shows the
    // values kept for the other one.
    layout->addWidget(add(k_id_value, line_edit(stencil_value_text(STENCIL_SLOT_SYMMETRICAL), this)));
    layout->addWidget(asymmetrical);
    // The four sides around the centre: top above, left and right beside, bottom below.
    auto* grid = new QGridLayout;
    auto label = [&](int id, const char* text) { return add(id, new QLabel(text, this)); };
    // Pairs have no top or bottom side of their own: those labels are left out, the edits stay.
    if (!pair_mode)
        grid->addWidget(label(k_id_top_label, "&Top"), 0, 1);
    grid->addWidget(add(k_id_top, line_edit(stencil_value_text(STENCIL_SLOT_TOP), this)), 1, 1);
    // In pair mode slots 1 and 2 keep their edits and ids but mean outward and inward, so only the
    // label texts differ.
    grid->addWidget(label(k_id_left_label, pair_mode ? "&Outward" : "&Left"), 2, 0);
    grid->addWidget(add(k_id_left, line_edit(stencil_value_text(STENCIL_SLOT_LEFT), this)), 3, 0);
    grid->addWidget(label(k_id_right_label, pair_mode ? "&Inward" : "&Right"), 2, 2);
    grid->addWidget(add(k_id_right, line_edit(stencil_value_text(STENCIL_SLOT_RIGHT), this)), 3, 2);
    if (!pair_mode)
        grid->addWidget(label(k_id_bottom_label, "&Bottom"), 4, 1);
    grid->addWidget(add(k_id_bottom, line_edit(stencil_value_text(STENCIL_SLOT_BOTTOM), this)), 5, 1);
    layout->addLayout(grid);
    layout->addWidget(add(k_id_note, new QLabel("You can enter absolute values or percent values.\n"
                                                "Example: -10mil or 5%.",
                                                this)));
    layout->addWidget(add(k_id_unit_note, new QLabel(QString::fromStdString(unit_note().str()), this)));
    layout->addStretch();
    // idClicked is sent for a user's click and not for setChecked, hence the direct call of
    // enable_fields below for the initial state.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        side_ = id;
        enable_fields();
    });
    enable_fields();
}

// Rests on the edit ids being consecutive in slot order, from k_id_value for slot 0 to k_id_value
// + 4 for the top side. DoDataExchange and OnOK use the same sum.
QLineEdit* CStencilSwell::edit(int slot) const {
    return qobject_cast<QLineEdit*>(field(k_id_value + slot));
}

void CStencilSwell::enable_fields() {
    const bool asym = side_ == 1;
    field(k_id_value)->setEnabled(!asym);
    for (int id : {k_id_left, k_id_left_label, k_id_right, k_id_right_label, k_id_bottom, k_id_top})
        if (QWidget* w = field(id))
            w->setEnabled(asym);
    // These two labels are created only outside pair mode. The top and bottom edits exist in both
    // modes and are handled above.
    if (!pair_mode_)
        for (int id : {k_id_bottom_label, k_id_top_label})
            if (QWidget* w = field(id))
                w->setEnabled(asym);
}

bool CStencilSwell::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    // From slot 4 down to slot 0; only the chosen side is checked.
    for (int slot = STENCIL_SLOT_TOP; slot >= STENCIL_SLOT_SYMMETRICAL; --slot) {
        // With side_ = 1 this checks slots 4, 3, 2 and 1, with side_ = 0 only slot 0, so a bad
        // text in a greyed edit does not block OK.
        const bool chosen = side_ == 1 ? slot >= STENCIL_SLOT_LEFT : slot == STENCIL_SLOT_SYMMETRICAL;
        if (chosen && !ddv_stencil_value(dx, k_id_value + slot, text_of(*this, k_id_value + slot)))
            return false;
    }
    return true;
}

void CStencilSwell::OnOK() {
    const uint8_t flags = g_app_settings.get(settings_field::stencil_flags);
    g_app_settings.set(settings_field::stencil_flags,
                       with_bits(flags, stencil_flag::asymmetrical, side_ == 1));
    // Only the texts of the chosen mode are stored; those of the other mode stay in the settings
    // for a later switch.
    const int first = side_ == 1 ? STENCIL_SLOT_LEFT : STENCIL_SLOT_SYMMETRICAL;
    const int last = side_ == 1 ? STENCIL_SLOT_TOP : STENCIL_SLOT_SYMMETRICAL;
    for (int slot = first; slot <= last; ++slot) {
        CString value = text_of(*this, k_id_value + slot);
        if (is_valid_stencil_value(value))
            set_stencil_value_text(slot, value);
    }
}

CRoundedCorners::CRoundedCorners() : CPropertyPage("Rounded Corners", 1817) {
    auto* layout = new QVBoxLayout(this);
    add_check(k_id_round, "&Round the corners", layout,
              (g_app_settings.get(settings_field::stencil_flags) & stencil_flag::round_corners) != 0);
    auto* form = new QFormLayout;
    form->addRow("Radius:", add(k_id_radius, line_edit(format_db_length(g_app_settings.get(
                                                           settings_field::rounded_radius)),
                                                       this)));
    layout->addLayout(form);
    layout->addStretch();
}

bool CRoundedCorners::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    // The radius is checked whether or not the box is ticked, because OnOK stores it in both
    // cases.
    return ddv_length(&dx, k_id_radius, text_of(*this, k_id_radius));
}

void CRoundedCorners::OnOK() {
    const bool round = static_cast<QCheckBox*>(field(k_id_round))->isChecked();
    const uint8_t flags = g_app_settings.get(settings_field::stencil_flags);
    g_app_settings.set(settings_field::stencil_flags, with_bits(flags, stencil_flag::round_corners, round));
    // STENCIL_OPTIONS takes the radius as 0 while round_corners is off, so unticking the box does
    // not lose the stored length.
    g_app_settings.set(settings_field::rounded_radius, parse_length(text_of(*this, k_id_radius)));
}

CStencilSplit::CStencilSplit() : CPropertyPage("Geometry", 1811) {
    auto* layout = new QVBoxLayout(this);
    auto* counts = new QGroupBox("Number of Segments per Side", this);
    auto* count_form = new QFormLayout(counts);
    CString x, y;
    x.Format("%d", g_app_settings.get(settings_field::windows_num_x));
    y.Format("%d", g_app_settings.get(settings_field::windows_num_y));
    count_form->addRow("&X:", add(k_id_x, line_edit(x, counts)));
    count_form->addRow("&Y:", add(k_id_y, line_edit(y, counts)));
    layout->addWidget(counts);
    auto* form = new QFormLayout;
    form->addRow("&Gap Between Segments:",
                 add(k_id_gap, line_edit(format_db_length(g_app_settings.get(settings_field::windows_gap)),
                                         this)));
    layout->addLayout(form);
    const uint8_t flags = g_app_settings.get(settings_field::stencil_flags);
    add_check(k_id_diagonal, "&Diagonal Gaps", layout, (flags & stencil_flag::diagonal_gaps) != 0);
    auto* group = new QButtonGroup(this);
    // The position in this array is both the button id and the stored mode: 0 crosshatch, 1
    // ascending, 2 descending. OnOK has the same list, and the two must stay in the same order.
    const int ids[] = {k_id_crosshatch, k_id_ascending, k_id_descending};
    const char* texts[] = {"&Crosshatch", "&Ascending", "D&escending"};
    const int mode = g_app_settings.get(settings_field::windows_diagonal_mode);
    for (int m = 0; m < 3; ++m) {
        auto* radio = add(ids[m], new QRadioButton(texts[m], this));
        group->addButton(radio, m);
        // A stored mode outside 0 to 2 shows as crosshatch, which agrees with split_pad cutting in
        // both directions for it.
        radio->setChecked(m == (mode >= 0 && mode <= 2 ? mode : 0));
        layout->addWidget(radio);
    }
    layout->addStretch();
}

bool CStencilSplit::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString gap = text_of(*this, k_id_gap);
    // The gap is one length used on both axes, so a percentage would have no size to refer to.
    // Testing for it first gives it a message of its own.
    if (gap.Find('%') >= 0)
        return dx.fail(k_id_gap, "% is not supported for gap");
    if (!ddv_length(&dx, k_id_gap, gap))
        return false;
    // The parsed numbers are kept in members, and OnOK stores them without reading the edits
    // again. It therefore depends on a saving pass having succeeded before it.
    gap_ = parse_length(gap);
    // Y is looked at only when X has passed, so one message at most is raised.
    return ddv_count(dx, k_id_x, text_of(*this, k_id_x), num_x_) &&
           ddv_count(dx, k_id_y, text_of(*this, k_id_y), num_y_);
}

void CStencilSplit::OnOK() {
    g_app_settings.set(settings_field::windows_gap, gap_);
    g_app_settings.set(settings_field::windows_num_x, num_x_);
    g_app_settings.set(settings_field::windows_num_y, num_y_);
    const bool diagonal = static_cast<QCheckBox*>(field(k_id_diagonal))->isChecked();
    const uint8_t flags = g_app_settings.get(settings_field::stencil_flags);
    g_app_settings.set(settings_field::stencil_flags, with_bits(flags, stencil_flag::diagonal_gaps, diagonal));
    const int ids[] = {k_id_crosshatch, k_id_ascending, k_id_descending};
    // The mode is stored even with diagonal gaps off, where split_pad does not look at it, so the
    // choice is still there when they are turned on again.
    uint8_t mode = 0;
    for (uint8_t m = 0; m < 3; ++m)
        if (static_cast<QRadioButton*>(field(ids[m]))->isChecked())
            mode = m;
    g_app_settings.set(settings_field::windows_diagonal_mode, mode);
}

// One class serves both homebase pages. The inverted one has three values (nose, depth, feet) and
// the Simple box, the other has two values (nose, shoulder).
CStencilHomeBase::CStencilHomeBase(bool inverted)
    : CPropertyPage("Geometry", inverted ? 1814 : 1813), inverted_(inverted) {
    const uint8_t flags = g_app_settings.get(settings_field::stencil_flags);
    const uint8_t flags2 = g_app_settings.get(settings_field::stencil_flags2);
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    auto* facing_in = add(k_id_facing_in, new QRadioButton("Facing &In", this));
    auto* facing_out = add(k_id_facing_out, new QRadioButton("Facing &Out", this));
    auto* facing = new QButtonGroup(this);
    facing->addButton(facing_in, 0);
    facing->addButton(facing_out, 1);
    ((flags & stencil_flag::facing_out) ? facing_out : facing_in)->setChecked(true);
    auto* facing_row = new QHBoxLayout;
    facing_row->addWidget(facing_in);
    facing_row->addWidget(facing_out);
    layout->addLayout(facing_row);
    auto* form = new QFormLayout;
    // The label is made separately instead of by addRow so that it has an id and follow_choices
    // can grey it together with its edit. setBuddy ties its shortcut to the edit.
    auto* nose_label = add(k_id_nose_label, new QLabel("&Nose:", this));
    auto* nose = add(k_id_nose, line_edit(stencil_value_text(inverted ? STENCIL_SLOT_INVERTED_NOSE
                                                                      : STENCIL_SLOT_HOMEBASE_NOSE),
                                          this));
    nose_label->setBuddy(nose);
    form->addRow(nose_label, nose);
    // On the inverted page the edit with the id k_id_shoulder holds the depth. value_fields makes
    // the same choice of slot, and the two have to agree.
    form->addRow(
        inverted ? "&Depth:" : "&Shoulder:",
        add(k_id_shoulder, line_edit(stencil_value_text(inverted ? STENCIL_SLOT_DEPTH
                                                                 : STENCIL_SLOT_HOMEBASE_SHOULDER),
                                     this)));
    if (inverted)
        form->addRow("&Feet:",
                     add(k_id_feet, line_edit(stencil_value_text(STENCIL_SLOT_FEET), this)));
    layout->addLayout(form);
    auto* split = add_check(k_id_split, "Spli&t", layout, (flags & stencil_flag::split) != 0);
    auto* rounded =
        add_check(k_id_rounded, "&Rounded", layout, (flags & stencil_flag::rounded) != 0);
    // Stays null on the page that is not inverted, and the loop that connects the boxes skips it.
    QCheckBox* simple = nullptr;
    if (inverted)
        simple = add_check(k_id_simple, "&Simple", layout, (flags2 & stencil_flag::simple) != 0);
    add_value_notes(
        layout,
        add(k_id_note, new QLabel(inverted ? "You can enter absolute values or percent values.\n"
                                             "Example: 10mil or 5%."
                                           : "You can enter absolute values or percent values.\n"
                                             "Example: -10mil or 5%.",
                                  this)),
        add(k_id_unit_note, new QLabel(QString::fromStdString(unit_note().str()), this)));
    layout->addStretch();
    // follow_choices draws into picture_, so the picture has to exist before the first call at the
    // end of the constructor.
    picture_ = add(k_id_picture, new StencilPairPicture(this));
    outer->addWidget(picture_, 1);
    connect(facing, &QButtonGroup::idClicked, this, [this](int) { follow_choices(); });
    for (QCheckBox* box : {split, rounded, simple})
        if (box)
            connect(box, &QCheckBox::clicked, this, [this] { follow_choices(); });
    // Building the controls sends no click, so the greyed state and the picture are set once by
    // hand.
    follow_choices();
}

// Pairs the id of each value edit with its slot. Checking and storing both run over this list, so
// a value added here gets both. Feet appears only for the inverted page because the other has no
// such edit.
std::vector<std::pair<int, int>> CStencilHomeBase::value_fields() const {
    if (inverted_)
        return {{k_id_nose, STENCIL_SLOT_INVERTED_NOSE},
                {k_id_shoulder, STENCIL_SLOT_DEPTH},
                {k_id_feet, STENCIL_SLOT_FEET}};
    return {{k_id_nose, STENCIL_SLOT_HOMEBASE_NOSE},
            {k_id_shoulder, STENCIL_SLOT_HOMEBASE_SHOULDER}};
}

// Brings the greyed state and the picture into line with the buttons. It reads them afresh instead
// of taking the change as an argument, so one function can serve all the signals.
void CStencilHomeBase::follow_choices() {
    auto checked = [this](int id) {
        auto* box = qobject_cast<QAbstractButton*>(field(id));
        // A control the page does not have counts as unchecked, which covers k_id_simple on the
        // page that is not inverted.
        return box && box->isChecked();
    };
    const bool rounded = checked(k_id_rounded);
    const bool simple = checked(k_id_simple);
    if (inverted_) {
        field(k_id_simple)->setEnabled(rounded);
        // The nose is greyed only when Rounded and Simple are both ticked. Simple ticked with
        // Rounded off leaves it enabled, since !(false && true) is true.
        const bool nose = !(rounded && simple);
        field(k_id_nose)->setEnabled(nose);
        field(k_id_nose_label)->setEnabled(nose);
    }
    STENCIL_PICTURE_SHAPE shape;
    // The picture's kind is 1 for the homebase and 2 for the inverted one; CStencilV passes 3.
    shape.kind = inverted_ ? 2 : 1;
    shape.facing_out = checked(k_id_facing_out);
    shape.split = checked(k_id_split);
    shape.rounded = rounded;
    shape.simple = inverted_ && simple;
    picture_->set_shape(shape);
}

bool CStencilHomeBase::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    return ddv_value_fields(*this, dx, value_fields());
}

void CStencilHomeBase::OnOK() {
    // This helper has no null test, unlike the one in follow_choices, so it may be used only for
    // buttons the page has. That is why k_id_simple is read under inverted_ alone.
    auto checked = [this](int id) { return static_cast<QAbstractButton*>(field(id))->isChecked(); };
    uint8_t flags = g_app_settings.get(settings_field::stencil_flags);
    // The three bits are changed in a local copy and written with a single set.
    flags = with_bits(flags, stencil_flag::facing_out, checked(k_id_facing_out));
    flags = with_bits(flags, stencil_flag::split, checked(k_id_split));
    flags = with_bits(flags, stencil_flag::rounded, checked(k_id_rounded));
    g_app_settings.set(settings_field::stencil_flags, flags);
    // simple has the same value, 0x01, as diagonal_gaps but belongs to stencil_flags2. Set in
    // stencil_flags it would switch the diagonal gaps instead.
    if (inverted_)
        g_app_settings.set(settings_field::stencil_flags2,
                           with_bits(g_app_settings.get(settings_field::stencil_flags2),
                                     stencil_flag::simple, checked(k_id_simple)));
    store_value_fields(*this, value_fields());
}

namespace {

// The slots for depth and feet are the ones the inverted homebase page uses, so a value stored
// from either page appears on the other when that is next built.
const std::vector<std::pair<int, int>> k_v_fields = {{CStencilV::k_id_depth, STENCIL_SLOT_DEPTH},
                                                     {CStencilV::k_id_feet, STENCIL_SLOT_FEET}};

} // namespace

CStencilV::CStencilV() : CPropertyPage("Geometry", 1854) {
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    auto* form = new QFormLayout;
    form->addRow("&Depth:",
                 add(k_id_depth, line_edit(stencil_value_text(STENCIL_SLOT_DEPTH), this)));
    form->addRow("&Feet:", add(k_id_feet, line_edit(stencil_value_text(STENCIL_SLOT_FEET), this)));
    layout->addLayout(form);
    add_value_notes(
        layout,
        add(k_id_note, new QLabel("You can enter absolute values or percent values.\n"
                                  "Example: 10mil or 5%.",
                                  this)),
        add(k_id_unit_note, new QLabel(QString::fromStdString(unit_note().str()), this)));
    layout->addStretch();
    auto* picture = add(k_id_picture, new StencilPairPicture(this));
    STENCIL_PICTURE_SHAPE shape;
    // This page has no choices that alter the shape, so the picture is set once here and needs no
    // counterpart of follow_choices.
    shape.kind = 3;
    picture->set_shape(shape);
    outer->addWidget(picture, 1);
}

bool CStencilV::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    return ddv_value_fields(*this, dx, k_v_fields);
}

void CStencilV::OnOK() {
    // Only the two texts are stored; the page has no boxes or radio buttons, so the flags stay as
    // they are.
    store_value_fields(*this, k_v_fields);
}
