#pragma once
// A modal sheet of property pages (a tab per page) with OK and Cancel. A page is opened when it
// is first shown (the first page at once) and shows its values again each time it becomes
// current. OK checks the opened pages in order (a failed check shows its message, selects the
// page and its control and keeps the sheet open), then calls OnOK of each opened page in order;
// Cancel stores nothing. Runs through run_modal. User-interface thread only.

#include <QDialog>

#include <vector>

class CPropertyPage;
class QTabWidget;

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    CPropertySheet(QWidget* parent, const char* caption);

    // The sheet takes the page (owned by its tab).
    void add_page(CPropertyPage* page);
    CPropertyPage* page(int index) const;
    int page_count() const { return int(pages_.size()); }
    // Makes the page current (opening it) as a click on its tab does.
    void set_active_page(int index);
    QTabWidget* tabs() const { return tabs_; }

    void accept() override;

private:
    void activate(int index);

    QTabWidget* tabs_;
    std::vector<CPropertyPage*> pages_;
};
