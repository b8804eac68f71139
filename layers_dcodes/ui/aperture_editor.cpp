/*
 * Lets the user edit the dimensions of the global working aperture, with a dialog chosen by its
 * shape. Plain shapes share one two-value dialog whose labels and checks vary, while the others
 * have dialogs that get the aperture's address. Each path that is not refused early ends in a
 * common size check, and only a pass there marks the view dirty and returns true.
 */
#include "layers_dcodes/ui/aperture_editor.h"

#include "app/dialogs/numeric_dialogs.h"
#include "app/modal_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "database/db_units.h"
#include "database/dialog_validators.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/small_numeric.h"
#include "layers_dcodes/aperture_shapes.h"
#include "layers_dcodes/ui/CCustomDialog.h"
#include "layers_dcodes/ui/CFShapeDlg.h"
#include "layers_dcodes/ui/CRRDialog.h"
#include "layers_dcodes/ui/CSetupToolcodes.h"
#include "layers_dcodes/ui/CTargetDialog.h"
#include "layers_dcodes/ui/CThermalDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Gives the coordinate check the exact signature that edit_two_values takes as a function pointer.
bool valid_coordinate(int32_t v) {
    return is_valid_coordinate(v);
}

// The two-value dialog on X and Y of the working aperture; labels replace "&X:" and "&Y:".
bool edit_two_values(const CString& title, uint32_t flags, bool (*valid)(int32_t),
                     void (*message)(CString&), const char* x_label, const char* y_label) {
    // The dialog edits this copy, so Cancel leaves the working aperture untouched.
    lPOINT size{g_working_aperture.x, g_working_aperture.y};
    CDialogXY dialog(title, &size, flags, valid, message, [&](CDialogXY& d) {
        if (!x_label)
            return;
        auto* form = d.findChild<QFormLayout*>();
        if (!form)
            return;
        // The form finds each label through its edit field. A null x_label has already left both
        // labels as they are.
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(d.x_edit())))
            l->setText(x_label);
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(d.y_edit())))
            l->setText(y_label);
    });
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    g_working_aperture.x = size.x;
    g_working_aperture.y = size.y;
    return true;
}

// A dialog of its own shape on the aperture; true on OK.
template <class DIALOG> bool run_shape_dialog(APERTURE& a) {
    DIALOG dialog(&a);
    return run_modal(dialog) == QDialog::Accepted;
}

} // namespace

// entry may be null except for a drill, which needs its number. With report false, the messages
// for a Bullet's sizes and for a shape without dimensions are left out, and the result alone tells
// the caller.
bool edit_aperture_dimensions(bool report, DIX_DESC* entry) {
    APERTURE& a = g_working_aperture;
    bool accepted = true;
    switch (a.shape) {
    case k_shape_circle:
    case k_shape_square:
    case k_shape_diamond:
    case k_shape_octagon:
        accepted = edit_two_values(format_cstring("%s Dimensions", shape_dimension_title(a.shape)),
                                   3, &is_valid_size, &dimension_message, "Size:", "Hole:");
        break;
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_obround_x:
    case k_shape_bullet:
        accepted = edit_two_values(format_cstring("%s Dimensions", shape_dimension_title(a.shape)),
                                   3, &is_valid_size, &dimension_message, nullptr, nullptr);
        // Checked here as well as at the end because the common check fails without a message, and
        // this one can name the broken rule.
        if (accepted && a.shape == k_shape_bullet && !edited_sizes_valid(a)) {
            if (report)
                show_error("%s", "X dimension must be equal or larger than the Y dimension");
            return false;
        }
        break;
    case k_shape_cross:
        // Y is entered under the label "D Code:", and both values go through the coordinate check
        // instead of the size check.
        accepted = edit_two_values("Drawn Cross", 1, &valid_coordinate, &coordinate_message,
                                   "Size:", "D Code:");
        break;
    case k_shape_thermal:
        accepted = run_shape_dialog<CThermalDialog>(a);
        break;
    case k_shape_target:
        accepted = run_shape_dialog<CTargetDialog>(a);
        break;
    case k_shape_rounded_rect:
        accepted = run_shape_dialog<CRRDialog>(a);
        break;
    case k_shape_fill:
        accepted = run_shape_dialog<CFShapeDlg>(a);
        break;
    case k_shape_custom: {
        // Set before the dialog is built, and still holds this entry after it closes.
        g_edited_dcode = entry;
        CCustomDialog dialog(&a, entry);
        accepted = run_modal(dialog) == QDialog::Accepted;
        break;
    }
    case k_shape_drill: {
        // Map Tool: the tool the drill D code is mapped to.
        if (!entry) {
            show_error("%s", "A drill tool is mapped for a D code only");
            return false;
        }
        CSetupToolcodes dialog(entry->number);
        if (run_modal(dialog) != QDialog::Accepted)
            return false;
        // y takes the tool number and must be set first, since the next line uses it to look up
        // the diameter for x.
        a.y = dialog.chosen_tool();
        a.x = g_tool_table.diameters[a.y];
        break;
    }
    // accepted is still true here, so such a shape also goes on to the common size check and can
    // return true without a dialog.
    default:
        if (report)
            show_error("%s", "Nothing to set for this shape type");
        break;
    }
    if (!accepted || !edited_sizes_valid(a))
        return false;
    g_view_dirty = 1;
    return true;
}
