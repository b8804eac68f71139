#pragma once
// "Choose D Codes": the job's D codes as a list in which several rows may be picked; the rows
// named by the given range text are picked at the start (items that do not read are ignored).
// OK or a double click writes the picked rows back as range text. User-interface thread only;
// runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

#include <memory>

class DC_LIST;

class CBrowseDCodes : public CExchangeDialog {
    Q_OBJECT
public:
    enum { k_id_list = 1303 };
    CBrowseDCodes(CString* text, QWidget* parent = nullptr);
    ~CBrowseDCodes() override;
    DC_LIST& list() { return *list_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    CString* text_;
    std::unique_ptr<DC_LIST> list_;
};
