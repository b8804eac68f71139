/*
 * Builds the layer comparison dialog, checks what was typed and starts the comparison. The
 * constructor fills the fields from the stored settings and the default layer lists; accept()
 * checks the fields one after another and writes the settings only when all have passed.
 * run_compare_layers_command() then takes the two layer lists from the dialog object, which must
 * still exist, and the other options from the settings that accept() has just stored.
 */
#include "analyses/ui/CCompareLayersDlg.h"

#include "analyses/layercompare/layer_compare.h"
#include "app/modal_dialogs.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/messages.h"
#include "layers_dcodes/ui/CLayersListDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

QString qtext(const CString& s) {
    return QString::fromLatin1(s.GetString());
}

std::string typed(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}

} // namespace

CCompareLayersDlg::CCompareLayersDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CompareLayers");
    setWindowTitle("Compare Layers");
    using namespace settings_field;
    const uint8_t options = g_app_settings.get(layer_compare_options);
    std::vector<int> a, b;
    default_compare_lists(a, b);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    const char* const labels[2] = {"&First layers:", "&Second layers:"};
    for (int i = 0; i < 2; ++i) {
        lists_[i] = new QLineEdit(qtext(layer_list_text(i == 0 ? a : b)), this);
        picks_[i] = new QPushButton("<", this);
        picks_[i]->setFixedWidth(28);
        auto* row = new QHBoxLayout();
        row->addWidget(lists_[i]);
        row->addWidget(picks_[i]);
        form->addRow(labels[i], row);
        // The layers typed so far are handed to the picker. Text that does not parse adds nothing
        // to the set and raises no error here; Cancel keeps the typed text, while OK replaces it
        // with the set's layers written out afresh.
        connect(picks_[i], &QPushButton::clicked, this, [this, i] {
            std::vector<int> now;
            CString bad;
            LAYER_CHOOSER_BASE set;
            if (parse_layer_list(typed(lists_[i]).c_str(), now, bad))
                for (int l : now)
                    set.set(l, true);
            CLayersListDialog list(&set, 0, "Layers", 3, nullptr, {}, this);
            if (run_modal(list) == QDialog::Accepted)
                lists_[i]->setText(qtext(layer_list_text(set.to_vector())));
        });
    }
    layout->addLayout(form);
    layout->addWidget(new QLabel("(You can enter one or more layers)", this));
    frame_ = new QCheckBox("Check only inside &Reference Frame", this);
    frame_->setChecked(options & k_compare_frame_only);
    layout->addWidget(frame_);
    auto* stop = new QHBoxLayout();
    stop_after_ = new QLineEdit(QString::number(g_app_settings.get(layer_compare_stop_after)), this);
    stop->addWidget(new QLabel("&Stop after", this));
    stop->addWidget(stop_after_);
    stop->addWidget(new QLabel("errors", this));
    layout->addLayout(stop);
    auto* tol = new QFormLayout();
    tolerance_ = new QLineEdit(qtext(g_app_settings.get(layer_compare_tolerance).to_text()), this);
    tol->addRow("&Tolerance:", tolerance_);
    layout->addLayout(tol);
    auto* method = new QGroupBox("Method", this);
    auto* method_layout = new QVBoxLayout(method);
    const char* const names[3] = {"&Element by element", "&Copper area", "R&aster"};
    for (int i = 0; i < 3; ++i) {
        methods_[i] = new QRadioButton(names[i], method);
        method_layout->addWidget(methods_[i]);
    }
    // methods_ has three entries, so a stored method above 2 is shown as Raster instead of
    // indexing past the array.
    methods_[std::min(compare_method(options), 2)]->setChecked(true);
    layout->addWidget(method);
    layout->addWidget(new QLabel("Note: the Raster method stops after the first error found. Best "
                                 "for checking layers that are expexted to be the same.",
                                 this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCompareLayersDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The text goes through "%s" because it can hold what the user typed, and a percent sign in it
// must not be read as a format. The result is false on every call; accept() does its own return
// afterwards.
bool CCompareLayersDlg::refuse(QWidget* field, const char* text) {
    show_error("%s", text);
    field->setFocus();
    return false;
}

// Every check returns before anything is stored, so a refused OK leaves both the settings and
// layers_ as they were.
void CCompareLayersDlg::accept() {
    std::vector<int> read[2];
    for (int i = 0; i < 2; ++i) {
        CString bad;
        if (!parse_layer_list(typed(lists_[i]).c_str(), read[i], bad)) {
            const std::string text = "Not a layer number: " + std::string(bad.GetString());
            refuse(lists_[i], text.c_str());
            return;
        }
        if (read[i].empty()) {
            refuse(lists_[i], "Enter one or more layers");
            return;
        }
    }
    // One common layer is enough to refuse: with 1 and 2 in the first list and 2 and 3 in the
    // second, the search stops at 2 and the focus goes to the first list.
    for (int l : read[0])
        if (std::find(read[1].begin(), read[1].end(), l) != read[1].end()) {
            refuse(lists_[0], "Layers to compare must be different");
            return;
        }
    const std::string count = typed(stop_after_);
    char* end = nullptr;
    const long n = std::strtol(count.c_str(), &end, 10);
    // The number must reach the end of the text, so "12x" is refused although strtol reads 12 from
    // it. Empty text needs its own test, because there end points at the terminator as well.
    if (count.empty() || *end != '\0' || n < 1 || n > 0x7FFFFFFF) {
        refuse(stop_after_, "Please enter an integer between 1 and 2147483647.");
        return;
    }
    const VALUE_WITH_UNITS tolerance{CString(typed(tolerance_).c_str())};
    char* tend = nullptr;
    const std::string ttext = typed(tolerance_);
    std::strtod(ttext.c_str(), &tend);
    // strtod only shows whether the text starts with a number; its value is dropped and the length
    // comes from VALUE_WITH_UNITS. "abc" leaves tend at the start and is refused, while 0 is
    // accepted.
    if (ttext.empty() || tend == ttext.c_str() || tolerance.to_db_size() < 0) {
        refuse(tolerance_, "Please enter a tolerance (a length of 0 or more).");
        return;
    }
    using namespace settings_field;
    // Clears the low three bits, which the dialog writes anew, and keeps the upper five. The
    // method index is stored one bit up, so Copper area (1) adds 2 and Raster (2) adds 4.
    uint8_t options = g_app_settings.get(layer_compare_options) & ~uint8_t(0x07);
    if (frame_->isChecked())
        options |= k_compare_frame_only;
    for (int i = 0; i < 3; ++i)
        if (methods_[i]->isChecked())
            options |= uint8_t(i << 1);
    g_app_settings.set(layer_compare_options, options);
    g_app_settings.set(layer_compare_stop_after, int32_t(n));
    g_app_settings.set(layer_compare_tolerance, tolerance);
    layers_[0] = read[0];
    layers_[1] = read[1];
    QDialog::accept();
}

void run_compare_layers_command(QWidget* parent) {
    CCompareLayersDlg dialog(parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    using namespace settings_field;
    // Only the low three option bits are passed on. The tolerance setting keeps its unit and is
    // converted to database size here, at the moment of the run.
    compare_layer_lists(dialog.first_layers(), dialog.second_layers(),
                        uint8_t(g_app_settings.get(layer_compare_options) & 0x07),
                        g_app_settings.get(layer_compare_stop_after),
                        g_app_settings.get(layer_compare_tolerance).to_db_size());
}
