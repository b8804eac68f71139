#pragma once
// The source and destination layers page of the tool sheets: the source layers as a layer list
// text ("All" or numbers and ranges; it starts as the current layer) and the destination layer
// (0: the new elements go to each source element's own layer). The choice lives in the page's
// statics for the run of the program. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"
#include "platform/CString.h"

class QLineEdit;
class QSpinBox;

class CToolLayers : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int k_id_sources = 1460;
    static constexpr int k_id_destination = 1461;

    CToolLayers();
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

    // The last choice (sources empty until the page was first confirmed).
    static CString s_sources;
    static int s_destination;

private:
    QLineEdit* sources_;
    QSpinBox* destination_;
};
