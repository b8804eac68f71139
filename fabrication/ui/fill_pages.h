#pragma once
// The pages of the "Fill Polygons" sheet beside the shared layer page: the fill D code and its
// size (CDCodePage), the fill angle, polygon clearance and shortest fill trace (CFillGeneralPage),
// filling over or around the circuit elements with the element clearance (CPolyCircuitPage,
// verb "Fill"), the overlap of solid fills (CSolidFillPage) and the hatch spacing and crosshatch
// angle (CFillCrosshatchPage). Each page reads g_fill_setup when built, checks its lengths
// (coordinates, dimensions or lengths) and stores them on OK. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"

#include "database/LAYER_CHOOSER_BASE.h"
#include "editing/area_fill.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

// Fills a round-to-decimal combo with its five entries (2 to 6 decimals in inches, 1 to 5 in
// millimetres) and selects the index (clamped to 0..4); the option pages of the fill and
// filleting sheets share it.
void fill_round_decimal_combo(QComboBox* combo, int index);

// A line edit showing a length in database units as the user's units.
QLineEdit* db_length_edit(int32_t value, QWidget* parent);
// A real number typed into field `id`; a text that is not one fails the exchange with
// "<text> is not a valid number".
bool exchange_real(DATA_EXCHANGE& dx, int id, const CString& text, double& out);
// A whole number typed into field `id` that must be a D code number (4 to 99999): "Please enter
// an integer." for a text that is none, else the D code validator's message.
bool exchange_dcode_field(DATA_EXCHANGE& dx, int id, const QLineEdit* edit);

class CDCodePage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_dcode = 1351, k_id_size = 1352 };
    CDCodePage(int32_t* dcode, int32_t* size);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    int32_t* dcode_;
    int32_t* size_;
    int32_t typed_dcode_ = 0, typed_size_ = 0;
};

// "Polygon Selection": which outlines become polygons and how (the reference frame as an
// additional polygon, selected outlines only, gap closing with its tolerance, nesting, duplicate
// edges) and the milestone box; shared by polygon fill and copper venting.
class CPolySelPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_frame = 1419,
        k_id_select = 1420,
        k_id_no_gaps = 1421,
        k_id_nearest = 1422,
        k_id_first = 1423,
        k_id_tolerance_gaps = 1424,
        k_id_no_nesting = 1425,
        k_id_quick = 1426,
        k_id_exact = 1427,
        k_id_tolerance = 1428,
        k_id_milestone = 1403,
        k_id_duplicates = 1507
    };
    CPolySelPage();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;
    // Whether "Save Milestone file before operation" was ticked when the sheet closed.
    bool milestone() const { return milestone_; }

private:
    POLYGON_SELECTION values_;
    bool milestone_ = false;
};

// Stores the milestone box of the Polygon Selection page into the fill flags and, when ticked,
// saves a milestone of the job at once; false when that failed.
bool apply_polygon_selection_milestone(const CPolySelPage& page);

// "Outline Polygons" of Outlines Only: outlining the polygons only (over the elements) or the
// polygons kept clear of the elements, with the polygon and element clearances.
class COutlineFillPage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_only = 1474, k_id_elements = 1475, k_id_polygon = 1476, k_id_element = 1473 };
    COutlineFillPage();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    QRadioButton* only_;
    int32_t polygon_ = 0, element_ = 0;
};

class CFillGeneralPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_angle = 1226,
        k_id_clearance = 1476,
        k_id_shortest = 1482,
        k_id_two_dcodes = 1480,
        k_id_outline = 1469,
        k_id_round = 1434
    };
    CFillGeneralPage();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    double angle_ = 0;
    int32_t clearance_ = 0, shortest_ = 0;
    QComboBox* round_;
};

class CPolyCircuitPage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_over = 1471, k_id_around = 1472, k_id_clearance = 1473 };
    explicit CPolyCircuitPage(const char* verb);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    QRadioButton* over_;
    int32_t clearance_ = 0;
};

class CSolidFillPage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_variable = 1477, k_id_set = 1478, k_id_overlap = 1479 };
    CSolidFillPage();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    QRadioButton* variable_;
    int32_t overlap_ = 0;
};

class CFillCrosshatchPage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_spacing = 1485, k_id_angle = 1486 };
    explicit CFillCrosshatchPage(bool crosshatched);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    int32_t spacing_ = 0;
    double angle_ = 90;
};

// Special Modules > Fill F-Polygonal Outlines: the sheet of the method (0 Solid, 1 Outlines
// Only, 2 Hatched, 3 Crosshatched, 4 Inside Elements), then the fill; false when cancelled or
// refused. A ticked milestone box saves a milestone of the job first (app/document_services.h).
bool fill_polygons_command(QWidget* parent, int method);
// The source layers the sheet's layer page remembers (empty at start, kept until the program
// ends).
extern LAYER_CHOOSER_BASE g_fill_layers;
