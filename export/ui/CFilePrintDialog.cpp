#include "export/ui/CFilePrintDialog.h"

#include "app/modal_dialogs.h"
#include "foundation/c_number.h"
#include "foundation/messages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

QRadioButton* radio(QGroupBox* group, QVBoxLayout* layout, const char* text, const char* name) {
    auto* button = new QRadioButton(QString::fromUtf8(text), group);
    button->setObjectName(name);
    layout->addWidget(button);
    return button;
}

QCheckBox* check(QWidget* parent, const char* text, const char* name, bool on) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

// A plain number ('.' or ',' as the decimal point); false for anything else.
bool read_number(const QString& text, double& value) {
    QString t = text.trimmed();
    t.replace(',', '.');
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

} // namespace

CFilePrintDialog::CFilePrintDialog(PRINT_OPTIONS& options, bool preview, bool view_allows_vector,
                                   std::function<void()> setup, std::function<void()> font,
                                   QWidget* parent)
    : QDialog(parent), options_(options) {
    setWindowTitle(preview ? "Print Preview" : "Print");

    auto* content_group = new QGroupBox("Content", this);
    auto* content_layout = new QVBoxLayout(content_group);
    const char* content_texts[4] = {"Scr&een", "&All board layers (one per page)",
                                    "Current board &layer", "&Visible layers (combined)"};
    for (int i = 0; i < 4; ++i)
        content[i] = radio(content_group, content_layout, content_texts[i],
                           c_format("content%d", i).GetString());
    content[options.content & 3]->setChecked(true);

    auto* colour_group = new QGroupBox("Colors", this);
    auto* colour_layout = new QVBoxLayout(colour_group);
    const char* colour_texts[4] = {"&Black on white", "&White on black", "Screen &colors on white",
                                   "&Screen colors on black"};
    for (int i = 0; i < 4; ++i)
        colours[i] = radio(colour_group, colour_layout, colour_texts[i],
                           c_format("colours%d", i).GetString());
    colours[options.colours()]->setChecked(true);

    auto* scale_group = new QGroupBox("Scale", this);
    auto* scale_layout = new QVBoxLayout(scale_group);
    fit = radio(scale_group, scale_layout, "To fit &page", "fit");
    by_factor = radio(scale_group, scale_layout, "By &factor:", "by_factor");
    factor = new QLineEdit(QString::fromUtf8(c_real_g(options.scale_factor, 10).GetString()),
                           scale_group);
    factor->setObjectName("factor");
    scale_layout->addWidget(factor);
    (options.has(k_print_fit) ? fit : by_factor)->setChecked(true);

    header = check(this, "Add page &header", "header", options.has(k_print_header));
    full_path = check(this, "Full path", "full_path", options.has(k_print_full_path));
    header_offset = new QLineEdit(QString::number(options.header_offset), this);
    header_offset->setObjectName("header_offset");
    layer_line = check(this, "Add layer info line", "layer_line", options.has(k_print_layer_line));
    raster = check(this, "&Use Raster method when printing", "raster",
                   options.has(k_print_raster) || !view_allows_vector);
    raster->setEnabled(view_allows_vector);
    frame = check(this, "Pr&int Frame also", "frame", options.has(k_print_frame));
    inside_frame =
        check(this, "Print only what is inside Frame", "inside_frame", options.inside_frame_only);
    mirror_x = check(this, "Mirror &X", "mirror_x", options.mirror_x);

    auto* setup_button = new QPushButton("Se&tup...", this);
    setup_button->setObjectName("setup");
    connect(setup_button, &QPushButton::clicked, this, [setup] {
        if (setup)
            setup();
    });
    auto* font_button = new QPushButton("Font...", this);
    font_button->setObjectName("font");
    connect(font_button, &QPushButton::clicked, this, [font] {
        if (font)
            font();
    });

    auto* offset_row = new QHBoxLayout;
    offset_row->addWidget(new QLabel("Pixels offset from top:", this));
    offset_row->addWidget(header_offset);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(setup_button, QDialogButtonBox::ActionRole);
    buttons->addButton(font_button, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(content_group, 0, 0);
    grid->addWidget(colour_group, 0, 1);
    grid->addWidget(scale_group, 1, 0);
    auto* checks = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(header), static_cast<QWidget*>(full_path)})
        checks->addWidget(w);
    checks->addLayout(offset_row);
    for (QWidget* w : {static_cast<QWidget*>(layer_line), static_cast<QWidget*>(raster),
                       static_cast<QWidget*>(frame), static_cast<QWidget*>(inside_frame),
                       static_cast<QWidget*>(mirror_x)})
        checks->addWidget(w);
    grid->addLayout(checks, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

int CFilePrintDialog::DoModal() {
    return run_modal(*this) == QDialog::Accepted ? 1 : 0;
}

void CFilePrintDialog::accept() {
    double scale = 0;
    if (!read_number(factor->text(), scale) || scale < k_print_min_factor ||
        scale > k_print_max_factor) {
        show_error("Enter a scale factor between 0.0001 and 10000.");
        factor->setFocus();
        factor->selectAll();
        return;
    }
    bool offset_ok = false;
    const int offset = header_offset->text().trimmed().toInt(&offset_ok);
    if (!offset_ok || offset < 0 || offset > k_print_max_header_offset) {
        show_error("Enter a pixel offset between 0 and 300.");
        header_offset->setFocus();
        header_offset->selectAll();
        return;
    }
    PRINT_OPTIONS o = options_;
    for (int i = 0; i < 4; ++i) {
        if (content[i]->isChecked())
            o.content = uint8_t(i);
        if (colours[i]->isChecked())
            o.flags = uint8_t((o.flags & ~k_print_colours_mask) | i);
    }
    o.set(k_print_fit, fit->isChecked());
    o.scale_factor = scale;
    o.set(k_print_header, header->isChecked());
    o.set(k_print_full_path, full_path->isChecked());
    o.header_offset = offset;
    o.set(k_print_layer_line, layer_line->isChecked());
    o.set(k_print_raster, raster->isChecked());
    o.set(k_print_frame, frame->isChecked());
    o.inside_frame_only = inside_frame->isChecked();
    o.mirror_x = mirror_x->isChecked();
    options_ = o;
    QDialog::accept();
}
