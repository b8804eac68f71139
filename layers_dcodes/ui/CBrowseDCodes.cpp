/*
 * Turns range text into selected rows when the dialog is built, and the selected rows back into
 * range text on OK, through one string that the caller owns and must keep alive.
 */
#include "layers_dcodes/ui/CBrowseDCodes.h"

#include "database/DCODES_LIST.h"
#include "foundation/ITEM_LIST.h"
#include "layers_dcodes/ui/DC_LIST.h"

#include <QVBoxLayout>

#include <climits>
#include <strings.h>

CBrowseDCodes::CBrowseDCodes(CString* text, QWidget* parent)
    : CExchangeDialog(parent, 480), text_(text), list_(std::make_unique<DC_LIST>(this, true)) {
    setWindowTitle("Choose D Codes");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_->control(), 1);
    add_field(k_id_list, list_->control());
    add_ok_cancel(layout);
    list_->on_double_click = [this] { accept(); };
    list_->set_redraw(false);
    list_->fill();
    // The text is only a starting point: an item that does not read is skipped unreported.
    int first_picked = -1;
    // Selects the rows numbered from..to, both ends included. first_picked follows the order of
    // the items, not of the rows: for 50 followed by 10 it is the row of 50 that is scrolled into
    // view.
    auto pick = [&](int from, int to) {
        for (int row = list_->first_row; row <= list_->last_row(); ++row) {
            const int n = list_->row_dcode(row);
            if (n < from || n > to)
                continue;
            list_->set_row_selected(row, true);
            if (first_picked < 0)
                first_picked = row;
        }
    };
    ITEM_LIST items(", ");
    items.text = *text_;
    CString item;
    while (!items.text.IsEmpty()) {
        items.take_next(item);
        // An empty item must be skipped here, since a comparison over length 0 would match "All"
        // below and select every row.
        if (item.IsEmpty())
            continue;
        // Any beginning of "All" in either case counts as all, such as "a" or "AL". A range whose
        // first number is above its last selects nothing.
        DC_RANGE r;
        if (item.GetLength() <= 3 && strncasecmp("All", item.GetString(), item.GetLength()) == 0)
            pick(INT32_MIN, INT32_MAX);
        else if (r.parse(item) && r.first <= r.last)
            pick(r.first, r.last);
    }
    list_->set_redraw(true);
    if (first_picked >= 0)
        list_->ensure_row_visible(first_picked);
}

CBrowseDCodes::~CBrowseDCodes() = default;

bool CBrowseDCodes::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    DCODES_LIST picked;
    // When this returns false the caller's text is kept, and the dialog still closes as OK.
    if (list_->selected_dcodes(picked, false))
        *text_ = picked.to_text().text;
    return true;
}
