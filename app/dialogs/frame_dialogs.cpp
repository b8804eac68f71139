#include "app/dialogs/frame_dialogs.h"

#include "app/dialog_exchange.h"
#include "database/ELEMENT_TABLE.h"
#include "database/dialog_validators.h"
#include "database/layer_operations.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/coord_text.h"
#include "view/VIEW_OVERLAYS.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

CString text_of(const QLineEdit* edit) {
    return CString(edit->text().toStdString());
}

// Adds one line edit per (id, label) to a form in the dialog's layout.
void add_length_fields(CExchangeDialog* dialog, QFormLayout* form,
                       std::initializer_list<std::pair<int, const char*>> fields,
                       const std::function<void(int id, QLineEdit*)>& add) {
    for (const auto& [id, label] : fields) {
        auto* field = new QLineEdit(dialog);
        add(id, field);
        form->addRow(label, field);
    }
}

} // namespace

lRECT frame_from_corners(const lRECT& typed, const lRECT& old_frame) {
    lRECT r(std::min(typed.xmin, typed.xmax), std::min(typed.ymin, typed.ymax),
            std::max(typed.xmin, typed.xmax), std::max(typed.ymin, typed.ymax));
    const auto keep = [](int32_t low, int64_t size) {
        return int32_t(std::clamp<int64_t>(int64_t(low) + size, -MAX_VALID_COORD, MAX_VALID_COORD));
    };
    if (r.xmin == r.xmax)
        r.xmax = keep(r.xmin, old_frame.width());
    if (r.ymin == r.ymax)
        r.ymax = keep(r.ymin, old_frame.height());
    return r;
}

lRECT all_data_box() {
    const lRECT box = extent_all_tables(false, false, true, 0);
    const auto inside = [](int32_t v) { return v >= -MAX_VALID_COORD && v <= MAX_VALID_COORD; };
    if (box.is_inverted() || !inside(box.xmin) || !inside(box.ymin) || !inside(box.xmax) ||
        !inside(box.ymax))
        return lRECT();
    return box;
}

CFrameDataDlg::CFrameDataDlg(QWidget* parent) : CExchangeDialog(parent, 1825) {
    setWindowTitle("Frame Around Active Data");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    add_length_fields(this, form, {{k_id_margin_x, "&X Margin:"}, {k_id_margin_y, "&Y Margin:"}},
                      [this](int id, QLineEdit* e) { add_field(id, e); });
    layout->addLayout(form);
    scratch_ = new QCheckBox("Include &Scratch Elements", this);
    layout->addWidget(scratch_);
    add_ok_cancel(layout);
    edit(k_id_margin_x)
        ->setText(to_qt(db_length_text(g_app_settings.get(settings_field::frame_margin_x))));
    edit(k_id_margin_y)
        ->setText(to_qt(db_length_text(g_app_settings.get(settings_field::frame_margin_y))));
    scratch_->setChecked(g_app_settings.get(settings_field::frame_include_scratch) != 0);
    edit(k_id_margin_x)->setFocus();
    edit(k_id_margin_x)->selectAll();
}

bool CFrameDataDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    const CString x = text_of(edit(k_id_margin_x)), y = text_of(edit(k_id_margin_y));
    if (!ddv_coordinate(&dx, k_id_margin_x, x) || !ddv_coordinate(&dx, k_id_margin_y, y))
        return false;
    if (dx.saving) {
        g_app_settings.set(settings_field::frame_margin_x, int32_t(parse_length(x)));
        g_app_settings.set(settings_field::frame_margin_y, int32_t(parse_length(y)));
        g_app_settings.set(settings_field::frame_include_scratch,
                           uint8_t(scratch_->isChecked() ? 1 : 0));
    }
    return true;
}

CSetupFrameCorners::CSetupFrameCorners(QWidget* parent) : CExchangeDialog(parent, 402) {
    setWindowTitle("Frame");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    add_length_fields(this, form,
                      {{k_id_corner_x1, "First Corner &X:"},
                       {k_id_corner_y1, "First Corner &Y:"},
                       {k_id_corner_x2, "Second Corner X:"},
                       {k_id_corner_y2, "Second Corner Y:"}},
                      [this](int id, QLineEdit* e) { add_field(id, e); });
    layout->addLayout(form);
    around_ = new QPushButton("Around All &Data", this);
    around_->setObjectName("control1604");
    connect(around_, &QPushButton::clicked, this, [this] { show_box(all_data_box()); });
    layout->addWidget(around_);
    to_default_ = new QPushButton("To De&fault", this);
    to_default_->setObjectName("control1011");
    connect(to_default_, &QPushButton::clicked, this, [this] {
        const StoredRect f = g_app_settings.default_job_frame();
        show_box(lRECT(f.x1, f.y1, f.x2, f.y2));
    });
    layout->addWidget(to_default_);
    add_ok_cancel(layout);
    around_->setEnabled(
        std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer) != 0);
    show_box(job_frame());
}

void CSetupFrameCorners::show_box(const lRECT& box) {
    const int32_t values[4] = {box.xmin, box.ymin, box.xmax, box.ymax};
    for (int i = 0; i < 4; ++i)
        edit(k_id_corner_x1 + i)->setText(to_qt(db_length_text(values[i])));
}

bool CSetupFrameCorners::DoDataExchange(DATA_EXCHANGE& dx) {
    CString texts[4];
    for (int i = 0; i < 4; ++i) {
        texts[i] = text_of(edit(k_id_corner_x1 + i));
        if (!ddv_coordinate(&dx, k_id_corner_x1 + i, texts[i]))
            return false;
    }
    if (dx.saving) {
        const lRECT typed(parse_length(texts[0]), parse_length(texts[1]), parse_length(texts[2]),
                          parse_length(texts[3]));
        set_frame_rect(frame_from_corners(typed, job_frame()));
    }
    return true;
}

CPolyWFMethodDlg::CPolyWFMethodDlg(QWidget* parent) : CExchangeDialog(parent, 671) {
    setWindowTitle("Method for correcting self-intersecting polygons");
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel("The method is used when self-intersecting polygons are corrected "
                            "during file import and by the Make Well Formed command of the Edit "
                            "Selection Polygons menu.",
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    methods_ = new QButtonGroup(this);
    const char* names[] = {"Even-odd method (this is the most common method)",
                           "Non-zero fill method"};
    for (int m = 0; m < 2; ++m) {
        auto* radio = new QRadioButton(names[m], this);
        methods_->addButton(radio, m);
        layout->addWidget(radio);
    }
    add_ok_cancel(layout);
    const int method = g_app_settings.get(settings_field::polygon_wf_method) == 1 ? 1 : 0;
    methods_->button(method)->setChecked(true);
}

bool CPolyWFMethodDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (dx.saving)
        g_app_settings.set(settings_field::polygon_wf_method,
                           uint8_t(std::max(methods_->checkedId(), 0)));
    return true;
}
