#include "layers_dcodes/ui/DCODE_IMAGE.h"

#include "database/DCODE_TABLE.h"

DCODE_IMAGE::DCODE_IMAGE(QWidget* parent) : QLabel(parent) {
    setMinimumWidth(160);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
}

void DCODE_IMAGE::show_dcode(int dcode) {
    const DIX_DESC* e = find_dcode(dcode);
    setText(e ? QString::fromLatin1(e->describe().GetString()) : QString());
}
