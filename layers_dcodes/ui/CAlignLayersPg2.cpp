/*
 * Shows one radio group and, in save(), writes only the fixed field, so the other choices in the
 * same structure are left alone.
 */
#include "layers_dcodes/ui/CAlignLayersPg2.h"

#include "layers_dcodes/ui/radio_group.h"

#include <QButtonGroup>
#include <QVBoxLayout>

CAlignLayersPg2::CAlignLayersPg2(const ALIGN_CHOICES& choices, int lowest, int current,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName("align_page_fixed");
    auto* layout = new QVBoxLayout(this);
    // The layer numbers are put into the labels once, when the page is built.
    fixed_ = add_radio_group(this, layout, "Fixed Layer",
                             {"&Auto", QString("&Lowest layer number (L%1)").arg(lowest),
                              QString("&Current layer (L%1)").arg(current)},
                             choices.fixed);
    layout->addStretch();
}

void CAlignLayersPg2::save(ALIGN_CHOICES* choices) const {
    choices->fixed = fixed_->checkedId();
}
