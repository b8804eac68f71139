#include "export/ui/CCentroidPage.h"

#include "database/dialog_validators.h"
#include "export/centroid_data.h"
#include "foundation/coord_text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdlib>

CCentroidPage::CCentroidPage() : CPropertyPage("Settings", 361) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    start_ = add(k_id_start,
                 new QLineEdit(QString::number(g_centroid_settings.starting_number), this));
    size_ = add(k_id_size, new QLineEdit(QString::fromUtf8(
                                             db_to_text(centroid_label_size()).GetString()),
                                         this));
    form->addRow("&Starting component number:", start_);
    form->addRow("Component number &text size:", size_);
    layout->addLayout(form);
    auto* group = new QGroupBox("Report File Format", this);
    auto* group_layout = new QVBoxLayout(group);
    own_ = add(k_id_own_format, new QRadioButton("&Own report file", group));
    universal_ =
        add(k_id_universal, new QRadioButton("&Universal Pick-and-Place report file", group));
    group_layout->addWidget(own_);
    group_layout->addWidget(universal_);
    layout->addWidget(group);
    (g_centroid_settings.format == 1 ? universal_ : own_)->setChecked(true);
    sorted_ = add_check(k_id_sorted, "S&orted", layout, g_centroid_settings.sorted != 0);
    layout->addStretch();
}

bool CCentroidPage::DoDataExchange(DATA_EXCHANGE& dx) {
    const QByteArray start = start_->text().trimmed().toUtf8();
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(start.constData(), &end, 10);
    if (start.isEmpty() || *end || errno || n < 0 || n > 999999999)
        return dx.fail(k_id_start, "Please enter a whole number from 0 to 999999999.");
    const CString size(size_->text().toUtf8().constData());
    if (!ddv_length(&dx, k_id_size, size))
        return false;
    start_value_ = int(n);
    size_value_ = parse_length(size);
    return true;
}

void CCentroidPage::OnOK() {
    g_centroid_settings.starting_number = start_value_;
    g_centroid_settings.label_size = size_value_;
    g_centroid_settings.format = universal_->isChecked() ? 1 : 0;
    g_centroid_settings.sorted = sorted_->isChecked() ? 1 : 0;
}
