#pragma once
// The "Venting" sheet of Special Modules > Venting: the vent layer page (sources, first vent
// layer, number of vent layers, clearing), the polygon selection and circuit pages shared with
// polygon fill,
// the vent values (clearance, gap, shortest vent trace, outlines, layer pairs, stagger; the
// controls that the pattern does not use are left out), the vent D code, and the starburst angle
// or the hatch angles. Each page reads the setup when built, checks what was typed and stores it
// on OK. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"
#include "fabrication/copper_venting.h"
#include "fabrication/ui/CToolLayers.h"

#include <cstdint>

class QCheckBox;
class QSpinBox;
class QWidget;

class CVentLayersPage : public CToolLayers {
    Q_OBJECT
public:
    enum { k_id_count = 1503, k_id_spin = 1502 };
    CVentLayersPage(LAYER_CHOOSER_BASE* remembered, uint8_t* vent_flags);
    void OnOK() override;

private:
    QSpinBox* count_;
};

class CVentGeneralPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_clearance = 1476,
        k_id_gap = 1505,
        k_id_shortest = 1482,
        k_id_outside = 1469,
        k_id_inside = 1470,
        k_id_offset_pairs = 1504,
        k_id_pair_offset = 1489,
        k_id_stagger = 1506
    };
    explicit CVentGeneralPage(int pattern);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    VENT_GENERAL values_;
};

class CStarburstPage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_angle = 1490 };
    CStarburstPage();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    double angle_ = 0;
};

class CVentHatchPage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_hatch = 1483, k_id_crosshatch = 1486 };
    explicit CVentHatchPage(bool crosshatched);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    double hatch_ = 0, crosshatch_ = 90;
};

// Special Modules > Venting > (pattern): the sheet, then the venting; false when cancelled or
// refused. A ticked milestone box saves a milestone of the job first (app/document_services.h).
bool vent_polygons_command(QWidget* parent, int pattern);
// The source layers the sheet's layer page remembers (empty at start, kept until the program
// ends).
extern LAYER_CHOOSER_BASE g_vent_source_layers;
