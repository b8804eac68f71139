#pragma once
// The "Design Rules Check" sheet (or "Design Rules Histogram"): the layer page of the operation
// sheets ("&Layers To Check:"), the rules page (CDRCRulesPage) or the air-gap page of the
// histogram (CDRCHistPage), the options page (CDRCOptionsPage) and, for the raster check, the
// raster resolution page (CRasterResPage). OK stores the rules and options into the settings
// and the picked bits of the layers. Modes: 0 vector, 1 raster, 2 contour. User-interface
// thread only.

#include "app/dialogs/CPropertyPage.h"
#include "analyses/drc/drc_settings.h"

#include <map>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;

// True when the user confirmed and the choice is usable (error 99 for an annular-ring check
// without a DRI layer).
bool run_drc_setup_sheet(int mode, bool histogram, QWidget* parent = nullptr);

class CDRCRulesPage : public CPropertyPage {
    Q_OBJECT
public:
    CDRCRulesPage(int mode, DRC_PARAMETERS* rules);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;
    QCheckBox* option_box(uint32_t bit) const;
    QLineEdit* length_field(int offset) const;
    // The copper width rule (raster and vector checks; null on the contour check's page).
    QLineEdit* width_field() const { return width_; }

private:
    DRC_PARAMETERS* rules_;
    QLineEdit* width_ = nullptr;
    int32_t parsed_width_ = 0;
    std::map<uint32_t, QCheckBox*> boxes_;
    std::map<int, QLineEdit*> lengths_; // by byte offset in DRC_PARAMETERS
    QRadioButton* against_msx_ = nullptr;
    std::map<int, int32_t> parsed_;
};

class CDRCHistPage : public CPropertyPage {
    Q_OBJECT
public:
    explicit CDRCHistPage(DRC_PARAMETERS* rules);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    DRC_PARAMETERS* rules_;
    QLineEdit* gap_ = nullptr;
    int32_t parsed_ = 0;
};

class CDRCOptionsPage : public CPropertyPage {
    Q_OBJECT
public:
    CDRCOptionsPage(int mode, bool histogram, DRC_PARAMETERS* rules);
    void OnOK() override;

private:
    DRC_PARAMETERS* rules_;
    int mode_;
    bool histogram_;
    QCheckBox* frame_ = nullptr;
    QCheckBox* report_ = nullptr;
    QLineEdit* report_name_ = nullptr;
    QSpinBox* max_errors_ = nullptr;
    QRadioButton* as_pads_ = nullptr;
    QCheckBox* same_net_ = nullptr;
};

class CRasterResPage : public CPropertyPage {
    Q_OBJECT
public:
    CRasterResPage();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    QLineEdit* value_ = nullptr;
    double parsed_ = 1.0;
};
