#pragma once
// The net compare error browser: a floating tool window that steps through the errors of the
// last net compare run (g_net_compare_errors), lists the REF and NUT nets and the causes of each
// error, selects the elements of the chosen nets on the NUT and REF layers and switches those
// layers' visibility. One exists at a time; it reads the error object and never changes it.
// The flag "View only outer layers" comes from the settings and goes back when it closes.
// Like the other result windows it is a floating tool window: Ctrl+PgUp and Ctrl+PgDn move the
// focus between it and the view, and the layer-state signal (a layer shown or hidden elsewhere)
// makes its selection again. User-interface thread only.

#include <QDialog>

class QCheckBox;
class QEvent;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

class CNetCompareErrors : public QDialog {
public:
    explicit CNetCompareErrors(QWidget* parent = nullptr);
    ~CNetCompareErrors() override;

    // Shows error i (nothing for an index outside the errors).
    void show_net_compare_error(int i);
    int current_error() const { return index_; }

    QListWidget* ref_list() const { return ref_; }
    QListWidget* nut_list() const { return nut_; }
    QListWidget* cause_list() const { return causes_; }
    QCheckBox* nut_box() const { return nut_box_; }
    QCheckBox* ref_box() const { return ref_box_; }
    QCheckBox* outer_box() const { return outer_box_; }
    QLabel* cause_heading() const { return heading_; }
    QPushButton* first_button() const { return first_; }
    QPushButton* next_button() const { return next_; }
    QPushButton* previous_button() const { return previous_; }
    QPushButton* last_button() const { return last_; }

    // The selection of the checked sides' selected nets, made again.
    void apply_selection(bool report);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The selection made again now, or once no operation runs.
    void reselect_when_idle();
    void side_clicked(bool nut);
    void outer_toggled();
    void cause_picked();

    QListWidget* ref_ = nullptr;
    QListWidget* nut_ = nullptr;
    QListWidget* causes_ = nullptr;
    QCheckBox* nut_box_ = nullptr;
    QCheckBox* ref_box_ = nullptr;
    QCheckBox* outer_box_ = nullptr;
    QLabel* heading_ = nullptr;
    QPushButton* first_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* last_ = nullptr;
    int index_ = -1;
    bool outer_only_ = false;
    bool filling_ = false;
    bool applying_ = false;
    bool reselect_pending_ = false;
};

// The one browser, or null.
CNetCompareErrors* net_compare_browser();
// Opens the browser on the last run's errors (replacing an open one) and closes it.
void show_net_compare_browser();
void close_net_compare_browser();
// Makes the two above the result windows' net compare error browser; called once at start-up.
void install_net_compare_browser();
