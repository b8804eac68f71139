#include "database/job_version.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/PROP_REGISTRY.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/job_components.h"
#include "database/layer_types.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"

#include <cmath>

namespace {

void note(JOB_FEATURES& f, unsigned flag, const REGION*& first, const REGION* region) {
    f.flags |= flag;
    if (!first)
        first = region;
}

void scan_list(const LIST_HOLDER* holder, bool scratch, JOB_FEATURES& f, int depth) {
    if (!holder || depth > 64)
        return;
    for (const REGION* r = holder->first; r; r = r->next) {
        if (scratch)
            note(f, JOB_HAS_SCRATCH, f.scratch, r);
        switch (r->kind) {
        case KIND_POLYGON:
            note(f, JOB_HAS_POLYGONS, f.polygon, r);
            break;
        case KIND_PATH:
            note(f, JOB_HAS_ROUTING_PATHS, f.routing_path, r);
            break;
        case KIND_TEXT:
            note(f, JOB_HAS_TEXT_BLOCKS, f.text_block, r);
            scan_list(r->block_holder(), scratch, f, depth + 1);
            break;
        case KIND_SR:
            scan_list(r->block_holder(), scratch, f, depth + 1);
            break;
        default:
            break;
        }
    }
}

bool custom_has_polygon(const APERTURE& a) {
    if (a.shape != k_shape_custom || !a.macro_header())
        return false;
    bool polygon = false;
    a.for_each_primitive(
        [](const PRIM_TYPE* p, const PRIM_LIST_HEADER*, void* arg) {
            if (p->type == k_prim_polyset)
                *static_cast<bool*>(arg) = true;
            return true;
        },
        &polygon);
    return polygon;
}

// Asks about one loss; false when the user declined.
bool ask_loss(const CString& finding, int needed, const char* consequence,
              const char* hint = nullptr) {
    CString text;
    text.Format("%s!\nYou need to use jobfile version %d%s\n(File/Save Options/Preferences).\nIf "
                "you choose to continue %s",
                finding.GetString(), needed, needed == 14 ? "" : " or higher", consequence);
    if (hint) {
        text += ".\n";
        text += hint;
    }
    return ask_continue("%s", text.GetString());
}

int region_layer_or_0(const REGION* r) {
    return r ? r->layer() : 0;
}

} // namespace

bool any_dcode_rotated() {
    bool found = false;
    for_each_dcode([&](DIX_DESC& e) {
        if (e.aperture.rotation != 0.0 && e.aperture.shape != k_shape_bullet)
            found = true;
    });
    return found;
}

JOB_FEATURES scan_job_features() {
    JOB_FEATURES f;
    for (int t = 0; t < 2; ++t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        for (int l = 1; l <= table.highest_layer && l <= 255; ++l)
            for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                scan_list(s, s->number % 2 == 0, f, 0);
    }
    return f;
}

bool job_layer_is_considered(int layer) {
    return layer_has_data(layer) || !layer_desc(layer).is_default(layer);
}

int choose_job_version(int highest) {
    const JOB_FEATURES f = scan_job_features();
    const bool fine = RESOLUTION == 1000;
    const bool rotated = any_dcode_rotated();
    if (fine || rotated) {
        if (highest > 13)
            return 14;
        if (fine && !ask_loss("Data is in nanometer resolution", 14,
                              "Data will be rounded to 10 nanometer resolution"))
            return -1;
        if (rotated &&
            !ask_loss("Data contains rotated D Codes", 14, "D Codes will be saved at rotation 0"))
            return -1;
    }
    // Components live in records of version 13: below it they would be dropped unasked.
    if (job_has_components()) {
        if (highest > 12)
            return 13;
        if (!ask_loss("Data contains components", 13, "components will not be saved"))
            return -1;
    }
    for (int tool = 255; tool >= 1; --tool)
        if (g_tool_table.types[tool] == k_tool_rout) {
            if (highest > 11)
                return 12;
            CString finding;
            finding.Format("Tool %d is of type '%s'", tool, tool_type_name(k_tool_rout));
            if (!ask_loss(finding, 12, "it will be saved as 'Plated'"))
                return -1;
            break;
        }
    for (int layer = 1; layer <= 255; ++layer)
        if (job_layer_is_considered(layer) && layer_desc(layer).type >= 135) {
            if (highest > 10)
                return 11;
            CString finding;
            finding.Format("Layer %d is of type %s", layer,
                           layer_type_abbrev(layer_desc(layer).type).GetString());
            if (!ask_loss(finding, 11, "it will be saved as SIG"))
                return -1;
            break;
        }
    if (f.flags & JOB_HAS_SCRATCH) {
        if (highest > 9)
            return 10;
        CString finding;
        finding.Format("Layer %d contains grouped scratch elements", region_layer_or_0(f.scratch));
        if (!ask_loss(finding, 10, "they will be output as paint",
                      "To separate them use 'Edit/Paint And Scratch/Separate All'"))
            return -1;
    }
    if (f.flags & JOB_HAS_ROUTING_PATHS) {
        if (highest > 8)
            return 9;
        CString finding;
        finding.Format("Layer %d contains Routing Paths", region_layer_or_0(f.routing_path));
        if (!ask_loss(finding, 9, "Routing Paths will be ignored",
                      "To ungroup Routing Paths use 'Tools/Routing/Ungroup To Traces'"))
            return -1;
    }
    if ((f.flags & JOB_HAS_TEXT_BLOCKS) || g_prop_registry.size() > 0) {
        if (highest > 7)
            return 8;
        const bool text = (f.flags & JOB_HAS_TEXT_BLOCKS) != 0;
        if (!ask_loss(text ? "Data contains Text Blocks" : "Data contains custom properties", 8,
                      text ? "Text Blocks will be output as strokes (ungrouped)"
                           : "they will be ignored"))
            return -1;
    }
    bool polygon_macro = false;
    for_each_dcode(
        [&](DIX_DESC& e) { polygon_macro = polygon_macro || custom_has_polygon(e.aperture); });
    if (polygon_macro) {
        if (highest > 6)
            return 7;
        if (!ask_loss("Data contains custom apertures (M type D Codes) with polygon primitives", 7,
                      "those shapes will be output as 'F'"))
            return -1;
    }
    for (int layer = 100; layer <= 255; ++layer)
        if (job_layer_is_considered(layer)) {
            if (highest > 5)
                return 6;
            if (!ask_loss("There are more than 99 layers", 6,
                          "layers higher than 99 will not be saved",
                          "Layers need to be saved if they are loaded or\nnot in default "
                          "configuration"))
                return -1;
            break;
        }
    if (f.flags & JOB_HAS_POLYGONS) {
        if (highest > 4)
            return 5;
        CString finding;
        finding.Format("Layer %d contains polygons", region_layer_or_0(f.polygon));
        if (!ask_loss(finding, 5, "polygons will not be saved"))
            return -1;
    }
    return highest < 4 ? highest : 4;
}
