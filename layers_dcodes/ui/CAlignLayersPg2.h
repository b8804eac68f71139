#pragma once
// The "Fixed Layers" page of Align Visible Layers: which layer stays in place (auto, the lowest
// layer of the set, the current layer), the labels naming both layers. save() writes the choice
// back. User-interface thread only.

#include "layers_dcodes/layer_alignment.h"

#include <QWidget>

class QButtonGroup;

class CAlignLayersPg2 : public QWidget {
    Q_OBJECT
public:
    CAlignLayersPg2(const ALIGN_CHOICES& choices, int lowest, int current,
                    QWidget* parent = nullptr);
    QButtonGroup* fixed_group() const { return fixed_; }
    void save(ALIGN_CHOICES* choices) const;

private:
    QButtonGroup* fixed_;
};
