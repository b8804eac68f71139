#pragma once
// Applying stencil models to the board: the selected pads are captured (or matched against a
// model's landings, or split into windows), the model's apertures are stored as polygon
// elements in the pending tables, the replaced pads are deleted with undo records, and
// finishing commits and reports, or empties the pending tables after an error. One
// application is one undo step. The current stencil model (none at start) is replaced only by
// a generation from the settings that made something. User-interface thread only.

#include "platform/CString.h"
#include "stencil/stencil_model.h"

#include <memory>

struct APERTURE;
struct PROP_LIST;

// The current stencil model (owned).
extern std::unique_ptr<STENCIL_MODEL> g_current_stencil_model;

// apply_to_matches of the model, then finish_stencil_operation; -1 after a refusal or an
// error (reported). The caller holds the long operation and the edit bracket.
int apply_current_model(STENCIL_MODEL& model);
// Commits and reports; after an error empties the pending tables and answers -1.
int finish_stencil_operation(const STENCIL_MODEL& model);
// Rounds the corners of every group by the model's radius (when not 0) and stores the polygons
// as new elements at the current table, layer and sublayer with copies of the property list
// (null: none). The chain is consumed; answers the number of polygons stored.
int add_stencil_polygons(const STENCIL_MODEL& model, lPOLYGROUP_CHAIN& chain,
                         const PROP_LIST* props);
// A model of the kind from the stencil settings with the D code, applied to the selection;
// true when it made something and became the current model.
bool generate_from_settings(int kind, int dcode);
bool generate_custom_pair(int dcode);
void clear_current_stencil_model();
// "%c %s": the shape letter and the unrotated X and Y sizes in the display unit with its
// decimals, trailing zeros removed, and the unit name.
CString model_shape_text(const APERTURE& aperture);
// Same letter and sizes within 0.1 mil; throws KRV_EXCEPTION "Invalid dimensions" when the
// sizes of either text cannot be read.
bool same_model_shape(const CString& a, const CString& b);
// The scripting member: fills a model from a definition text and applies it to the selection
// by matching its landings; the count made, or -1 on error (reported). The model is never kept.
int StencilFromModel(const char* stencil_description);
