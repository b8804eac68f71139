/*
 * Builds three radio groups preset from the given choices; the caller's structure is written only
 * by save(), so clicks alone do not alter it.
 */
#include "layers_dcodes/ui/CAlignLayersPg1.h"

#include "layers_dcodes/ui/radio_group.h"

#include <QButtonGroup>
#include <QVBoxLayout>

CAlignLayersPg1::CAlignLayersPg1(const ALIGN_CHOICES& choices, QWidget* parent) : QWidget(parent) {
    setObjectName("align_page_match");
    auto* layout = new QVBoxLayout(this);
    mode_ = add_radio_group(this, layout, "Reference",
                            {"&Pad At:", "&Trace At:", "&Selected Element In Each Layer",
                             "&Closest To Selected Pad Using:"},
                            choices.mode);
    // The shortcut letters differ across all three groups (P, T, S, C, then R, O, L, W, then D, Y,
    // Z), because they share one window.
    corner_ = add_radio_group(this, layout, "Corner",
                              {"Upper-&Right", "L&ower-Right", "Upper-&Left", "Lo&wer-Left"},
                              choices.corner);
    rule_ = add_radio_group(this, layout, "Match",
                            {"&D Code Number Only", "Shape T&ype Only", "Shape Type And Si&ze"},
                            choices.rule);
}

void CAlignLayersPg1::save(ALIGN_CHOICES* choices) const {
    // checkedId() is -1 when a group has no checked button, and is stored as it comes.
    choices->mode = mode_->checkedId();
    choices->corner = corner_->checkedId();
    choices->rule = rule_->checkedId();
}
