#pragma once
// The two display option dialogs: Element Viewing Options (CVisOptions: pad-to-trace contrast and
// how contrast shows, outlines or filled traces and polygons, how pads follow) and Visibility And
// Display Options (CVisibilityDlg: the same plus which element kinds and selection states show,
// the display mode of selected elements, scratch contrast, drill layers as scratch and
// step-and-repeat blocks as boxes). OK stores every value; Cancel changes nothing.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QRadioButton;

// Display options without a home in the settings record yet (process state).
extern bool g_allow_contrast_on_paint_and_scratch;

class CVisOptions : public QDialog {
    Q_OBJECT
public:
    explicit CVisOptions(QWidget* parent = nullptr, const char* title = "Element Viewing Options");

    QCheckBox* pad_contrast = nullptr;
    QCheckBox* allow_contrast = nullptr;
    QRadioButton* contrast_colour = nullptr;
    QRadioButton* contrast_intensity = nullptr;
    QRadioButton* outlines_only = nullptr;
    QRadioButton* filled = nullptr;
    QRadioButton* pads_follow = nullptr;
    QRadioButton* pads_filled = nullptr;

    void accept() override;
    // OK and Cancel at the bottom (the derived dialog adds its controls first).
    void add_buttons();

protected:
    class QVBoxLayout* layout_ = nullptr;
};

class CVisibilityDlg : public CVisOptions {
    Q_OBJECT
public:
    explicit CVisibilityDlg(QWidget* parent = nullptr);

    // Pads, traces, polygons, selected, unselected (the display mask bits 0, 1, 4, 3, 2).
    QCheckBox* kinds[5] = {};
    QRadioButton* selected_mode[4] = {};
    QCheckBox* scratch_contrast = nullptr;
    QCheckBox* drill_as_scratch = nullptr;
    QRadioButton* all_details = nullptr;
    QRadioButton* sr_boxes = nullptr;

    void accept() override;
};

// The two commands: Element Viewing Options and Visibility And Display Options.
void run_element_viewing_options(QWidget* parent);
void run_visibility_dialog(QWidget* parent);
