/*
 * Reuses the CMoveToDlg form for polar entry: the constructor converts the caller's point to
 * distance and angle texts, and exchange_move_to_polar reads them back on OK.
 */
#include "app/dialogs/CMoveToPolarDlg.h"

#include "app/coordinate_entry.h"
#include "app/dialog_exchange.h"
#include "foundation/number_text.h"

CMoveToPolarDlg::CMoveToPolarDlg(bool focus_first, lPOINT* point, QWidget* parent)
    : CMoveToDlg(focus_first, point, parent, 485, "&Distance:", "&Angle:", " ",
                 exchange_move_to_polar) {
    setWindowTitle("Move Cursor To (Polar Coordinates)");
    int32_t radius = 0;
    double degrees = 0;
    polar_of_point(*point, radius, degrees);
    show_fields(db_length_text(radius), format_cstring("%.10g", degrees));
}
