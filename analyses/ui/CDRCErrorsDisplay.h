#pragma once
// "Inspect DRC Errors": the floating tool window that steps through the shown design-rule
// violations (analyses/drc/drc_violations.h) while the view draws them: First, Next, Previous
// and Closest navigate, Error Types opens the sheet of categories and colours (CDRCErrorTypes),
// "X marker for all" switches the X markers, Zoom In and Zoom Out zoom the view. Its caption is
// "DRC Error: #n/count". One exists at a time; closing it ends the display. User-interface
// thread only.

#include "platform/CString.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

// The view draws the violations while this is set.
extern bool g_drc_shown;

class CDRCErrorsDisplay : public QDialog {
    Q_OBJECT
public:
    enum Button { First = 1, Closest = 2, Next = 3, Previous = 4, Types = 5, ZoomIn = 6, ZoomOut = 7 };

    // Shows the window (an open one is raised) and the first violation. Nothing at a verbosity
    // below 1. The window, or null.
    static CDRCErrorsDisplay* open(QWidget* parent = nullptr);
    static CDRCErrorsDisplay* instance();
    // The open window's Previous and Next buttons, and its caption (nothing while closed).
    static void enable_steps(bool previous, bool next);
    static void set_caption(const CString& title);

    QPushButton* button(int id) const;
    void press(int id);
    QCheckBox* x_marker_box() const { return x_marker_; }
    CString caption_text() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit CDRCErrorsDisplay(QWidget* parent);
    ~CDRCErrorsDisplay() override;

    std::array<QPushButton*, 8> buttons_{};
    QCheckBox* x_marker_ = nullptr;
};

// The "Error Types" sheet: a tab "Violations" (categories 0 to 10 with their colours) and a tab
// "More Violations" (11 to 14), each category with its show box and count; the colour buttons
// open the colour dialog. OK stores the colours and the filter and recounts.
class CDRCErrorTypes : public QDialog {
    Q_OBJECT
public:
    explicit CDRCErrorTypes(QWidget* parent = nullptr);

    QCheckBox* show_box(int category) const { return show_[size_t(category)]; }
    QLabel* count_label(int category) const { return counts_[size_t(category)]; }
    QPushButton* colour_button(int colour) const { return colour_buttons_[size_t(colour)]; }
    uint32_t colour(int index) const { return colours_[size_t(index)]; }
    // The colour button's job without the dialog: the colour becomes rgb and its swatch repaints.
    void set_colour(int index, uint32_t rgb);
    void accept() override;

private:
    void paint_swatch(int index);

    std::array<QCheckBox*, 15> show_{};
    std::array<QLabel*, 15> counts_{};
    std::array<QPushButton*, 11> colour_buttons_{};
    std::array<QLabel*, 11> swatches_{};
    std::array<uint32_t, 11> colours_{};
};
