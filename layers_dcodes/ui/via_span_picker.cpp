/*
 * Lets the user pick the board layers that a via layer crosses and renames the layer accordingly.
 * One layer set carries the present span into the dialog and the choice back out.
 */
#include "layers_dcodes/ui/via_span_picker.h"

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/via_span.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/ui/CLayersListDialog.h"
#include "platform/ui/run_modal.h"

bool pick_via_span(int layer, QWidget* parent) {
    if (layer < 1 || layer > 255)
        return false;
    const LAYER_RANGE span = layer_via_span(LAYER_DESCRIPTORS[layer]);
    LAYER_CHOOSER_BASE picked;
    // An empty span presets nothing.
    for (int b = span.first; !span.empty() && b <= span.last; ++b)
        picked.set(b, true);
    CString prompt;
    prompt.Format("Pick the range of board layers crossed by via layer %d. Pick first and last "
                  "or a range",
                  layer);
    CLayersListDialog dialog(&picked, -1, "Pick range of board layers", 3, prompt, {}, parent);
    dialog.choose(picked);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    const int first = picked.first();
    const int last = picked.last();
    // Works on a copy, so a refused pick leaves the layer's name as it was.
    CString name = LAYER_DESCRIPTORS[layer].name;
    // Only the ends count: picking 2 and 5 means 2 to 5, while picking 3 alone gives first equal
    // to last and is refused.
    if (first < 1 || last <= first || !name_with_via_span(name, LAYER_RANGE{first, last})) {
        show_error("You need to pick a range of board layers");
        return false;
    }
    return rename_layer(layer, name);
}
