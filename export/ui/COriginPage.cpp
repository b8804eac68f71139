/*
 * Lets the user pick the absolute origin or the cursor position and keeps the answer in the
 * process-wide flag g_export_origin_absolute. The constructor checks the button the flag stands
 * for and OnOK writes it back; the cursor point itself only becomes label text and is not stored.
 */
#include "export/ui/COriginPage.h"

#include "export/export_settings.h"
#include "foundation/coord_text.h"
#include "foundation/item_text.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

COriginPage::COriginPage(lPOINT cursor) : CPropertyPage("Origin", 1850) {
    auto* layout = new QVBoxLayout(this);
    absolute_ = add(1525, new QRadioButton("&Absolute origin (0, 0)", this));
    cursor_ = add(1526, new QRadioButton("Present &cursor location", this));
    layout->addWidget(absolute_);
    layout->addWidget(cursor_);
    layout->addWidget(
        add(1966, new QLabel(QString::fromUtf8(
                                 parenthesize(point_to_xy_text(cursor.x, cursor.y)).GetString()),
                             this)));
    layout->addStretch();
    (g_export_origin_absolute ? absolute_ : cursor_)->setChecked(true);
}

void COriginPage::OnOK() {
    g_export_origin_absolute = absolute_->isChecked();
}
