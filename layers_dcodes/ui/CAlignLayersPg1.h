#pragma once
// The "Match..." page of Align Visible Layers: the reference (pad, trace, the selected element in
// each layer, closest to the selected pad), the corner and the match rule. save() writes the
// choices back. User-interface thread only.

#include "layers_dcodes/layer_alignment.h"

#include <QWidget>

class QButtonGroup;

class CAlignLayersPg1 : public QWidget {
    Q_OBJECT
public:
    CAlignLayersPg1(const ALIGN_CHOICES& choices, QWidget* parent = nullptr);
    QButtonGroup* mode_group() const { return mode_; }
    QButtonGroup* corner_group() const { return corner_; }
    void save(ALIGN_CHOICES* choices) const;

private:
    QButtonGroup* mode_;
    QButtonGroup* corner_;
    QButtonGroup* rule_;
};
