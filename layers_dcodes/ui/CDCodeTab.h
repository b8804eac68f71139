#pragma once
// The D-code picker as a property page ("D Code", or the caller's title): the job's D codes as a
// list (one row per D code in number order) with the current row's aperture drawn beside it.
// The given D code's row is current at the start (the first row when it has none); the page's
// OK stores the current row's D code into the caller's int. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"

#include <memory>

class DC_LIST;
class DCODE_IMAGE;

class CDCodeTab : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_list = 1303, k_id_picture = 1938 };
    // The title must outlive the page (a literal).
    explicit CDCodeTab(int* dcode, const char* title = "D Code");
    ~CDCodeTab() override;

    DC_LIST& list() { return *list_; }
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    void show_current();

    int* dcode_;
    int picked_ = 0;
    std::unique_ptr<DC_LIST> list_;
    DCODE_IMAGE* picture_;
};
