#pragma once
// The "Components" window of Select > Components...: modeless and resizable, two lists with
// several names selectable ("&Visible:" the names of the unselected elements, "In &Selection:"
// those of the selected ones), ">>>>" selects the elements of the names chosen on the left,
// "<<<<" deselects those chosen on the right, "&Refresh" fills the lists again, and the
// grouping radio buttons choose reference designators or packages / types. Only one window
// exists; opening it again brings it to the front. It lists itself among the floating windows.
// User-interface thread only.

#include <QDialog>

#include <set>
#include <string>

class CListBoxWSel;
class QPushButton;
class QRadioButton;

class CCompSelDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCompSelDlg(QWidget* parent = nullptr);
    ~CCompSelDlg() override;

    // Select > Components...: the existing window gets the focus, else a new one is shown.
    static CCompSelDlg* show_window(QWidget* parent);
    // The open window, or null.
    static CCompSelDlg* instance();

    void fill_lists();
    // +1: the names chosen in the visible list are selected; -1: those chosen in the selection
    // list deselected.
    void move_chosen(int direction);
    void set_grouping(int mode);

    CListBoxWSel* visible_list() const { return visible_; }
    CListBoxWSel* selected_list() const { return selected_; }
    QPushButton* select_button() const { return select_; }
    QPushButton* deselect_button() const { return deselect_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chosen_changed(CListBoxWSel* list);

    CListBoxWSel* visible_ = nullptr;
    CListBoxWSel* selected_ = nullptr;
    QPushButton* select_ = nullptr;
    QPushButton* deselect_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QRadioButton* by_designator_ = nullptr;
    QRadioButton* by_package_ = nullptr;
    std::set<std::string> chosen_;
};

// Components > Select One...: "No components found" when there is none; else the names in the
// modal "Pick a Ref Designator" list, and OK selects every component of the chosen name.
void select_one_component(QWidget* parent);
