/*
 * Works out which job-file version the current job needs and asks the user what may be lost in a
 * lower one. scan_job_features gathers flags from the element tables, and job_version_needs joins
 * them with settings, tools, layers and nets into a list that runs from the highest version down.
 * The choosing and confirming functions rely on that order, so a new check must be added at its
 * version's place. They return a version, or -1 when the user stops the save.
 */
#include "database/job_version.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/PROP_REGISTRY.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/job_component_records.h"
#include "database/job_file.h"
#include "database/layer_types.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps the first region found for a feature, so a message can name its layer.
void note(JOB_FEATURES& f, unsigned flag, const REGION*& first, const REGION* region) {
    f.flags |= flag;
    if (!first)
        first = region;
}

void scan_list(const LIST_HOLDER* holder, bool scratch, JOB_FEATURES& f, int depth) {
    // The depth limit bounds the recursion through nested blocks; lists more than 64 levels down
    // are not scanned.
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
            // `scratch` is passed down, so regions inside a block count as scratch when the
            // block's own sublayer is.
            scan_list(r->block_holder(), scratch, f, depth + 1);
            break;
        case KIND_SR:
            note(f, JOB_HAS_SR_BLOCKS, f.sr_block, r);
            scan_list(r->block_holder(), scratch, f, depth + 1);
            break;
        default:
            break;
        }
    }
}

int region_layer_or_0(const REGION* r) {
    return r ? r->layer() : 0;
}

} // namespace

bool aperture_has_polygon_primitive(const APERTURE& a) {
    // Only a custom shape with a macro header has primitives to look at.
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

bool any_dcode_rotated() {
    bool found = false;
    for_each_dcode([&](DIX_DESC& e) {
        // Asked of the D code itself, whether or not an element uses it. Bullet shapes do not
        // count, whatever their rotation.
        if (e.aperture.rotation != 0.0 && e.aperture.shape != k_shape_bullet)
            found = true;
    });
    return found;
}

JOB_FEATURES scan_job_features(const LAYER_CHOOSER_BASE* layers) {
    JOB_FEATURES f;
    for (int t = 0; t < 2; ++t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        // A null `layers` means every layer. Sublayers with an even number hold scratch: 2 and 4
        // do, 1 and 3 do not.
        for (int l = 1; l <= table.highest_layer && l <= 255; ++l)
            if (!layers || layers->contains(l))
                for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                    scan_list(s, s->number % 2 == 0, f, 0);
    }
    return f;
}

// An empty layer counts too when its descriptor was changed, since its name, colour or type would
// be lost.
bool job_layer_is_considered(int layer) {
    return layer_has_data(layer) || !layer_desc(layer).is_default(layer);
}

CString JOB_VERSION_NEED::question() const {
    CString text;
    // The consequence finishes the sentence "If you choose to continue", so it is passed without a
    // full stop; one is added below only when a hint follows. Version 14 is the only one shown
    // without "or higher".
    text.Format("%s!\nYou need to use jobfile version %d%s\n(File/Save Options/Preferences).\nIf "
                "you choose to continue %s",
                finding.GetString(), version, version == 14 ? "" : " or higher",
                consequence.GetString());
    if (hint) {
        text += ".\n";
        text += hint;
    }
    return text;
}

bool job_has_nets(const LAYER_CHOOSER_BASE& layers) {
    bool found = false;
    walk_layer_set_elements(
        layers,
        [](void* c) {
            // The callback gets no item as an argument; the walk leaves it in g_walk_cursor. A
            // null word means the item carries no net.
            const int32_t* w = item_net_word(g_walk_cursor.region->kind, g_walk_cursor.item);
            if (w && net_word_has_net(*w)) {
                *static_cast<bool*>(c) = true;
                // One net settles the answer, so the walk need not go on.
                return false;
            }
            return true;
        },
        &found);
    return found;
}

std::vector<JOB_VERSION_NEED> job_version_needs(uint8_t options, const LAYER_CHOOSER_BASE& layers) {
    std::vector<JOB_VERSION_NEED> needs;
    auto need = [&](int version, const CString& finding, const char* consequence,
                    const char* hint = nullptr) {
        needs.push_back(JOB_VERSION_NEED{version, finding, consequence, hint});
    };
    // Limited to the layers being saved, while the D code, tool, property and component checks
    // look at the whole job.
    const JOB_FEATURES f = scan_job_features(&layers);
    if (RESOLUTION == 1000)
        need(14, "Data is in nanometer resolution",
             "Data will be rounded to 10 nanometer resolution");
    if (any_dcode_rotated())
        need(14, "Data contains rotated D Codes", "D Codes will be saved at rotation 0");
    if (current_user_unit() == k_unit_micron)
        need(14, "Units are set to micron", "they will be saved as mm");
    // Components live in records of version 13.
    if (job_component_records().has_components())
        need(13, "Data contains components", "components will not be saved");
    // Only the highest-numbered tool of this type is named; one need is enough to decide the
    // version.
    for (int tool = 255; tool >= 1; --tool)
        if (g_tool_table.types[tool] == k_tool_rout) {
            CString finding;
            finding.Format("Tool %d is of type '%s'", tool, tool_type_name(k_tool_rout));
            need(12, finding, "it will be saved as 'Plated'");
            break;
        }
    const bool one_layer = (options & JOB_SAVE_ONE_LAYER) != 0;
    // A save of one layer raises no need for layer types, nor below for layers above 99 unless
    // JOB_SAVE_HIGH_LAYERS is set.
    if (!one_layer)
        for (int layer = 1; layer <= 255; ++layer)
            if (layers.contains(layer) && job_layer_is_considered(layer) &&
                layer_desc(layer).type >= 135) {
                CString finding;
                finding.Format("Layer %d is of type %s", layer,
                               layer_type_abbrev(layer_desc(layer).type).GetString());
                need(11, finding, "it will be saved as SIG");
                break;
            }
    if (f.flags & JOB_HAS_SCRATCH) {
        CString finding;
        finding.Format("Layer %d contains grouped scratch elements", region_layer_or_0(f.scratch));
        need(10, finding, "they will be output as paint",
             "To separate them use 'Edit/Paint And Scratch/Separate All'");
    }
    if (f.flags & JOB_HAS_ROUTING_PATHS) {
        CString finding;
        finding.Format("Layer %d contains Routing Paths", region_layer_or_0(f.routing_path));
        need(9, finding, "Routing Paths will be ignored",
             "To ungroup Routing Paths use 'Tools/Routing/Ungroup To Traces'");
    }
    if (f.flags & JOB_HAS_TEXT_BLOCKS)
        need(8, "Data contains Text Blocks", "Text Blocks will be output as strokes (ungrouped)");
    if (g_prop_registry.size() > 0)
        need(8, "Data contains custom properties", "they will be ignored");
    bool polygon_macro = false;
    for_each_dcode([&](DIX_DESC& e) {
        // Collected over all D codes first, so that many such apertures still give a single need.
        polygon_macro = polygon_macro || aperture_has_polygon_primitive(e.aperture);
    });
    if (polygon_macro)
        need(7, "Data contains custom apertures (M type D Codes) with polygon primitives",
             "those shapes will be output as 'F'");
    for (int layer = 100; layer <= 255; ++layer)
        if (layers.contains(layer) && job_layer_is_considered(layer)) {
            // With this option the elements of high layers are not listed as lost, only their
            // names, colours and types. Either way the first such layer ends the loop, so the need
            // appears once at most.
            if (options & JOB_SAVE_HIGH_LAYERS)
                need(6, "There are more than 99 layers",
                     "the names, colours and types of layers higher than 99 will not be saved");
            else if (!one_layer)
                need(6, "There are more than 99 layers", "layers higher than 99 will not be saved",
                     "Layers need to be saved if they are loaded or\nnot in default "
                     "configuration");
            break;
        }
    if (f.flags & JOB_HAS_POLYGONS) {
        CString finding;
        finding.Format("Layer %d contains polygons", region_layer_or_0(f.polygon));
        need(5, finding, "polygons will not be saved");
    }
    // Blocks and nets count only when the options ask for them to be saved; otherwise the lower
    // version loses nothing that was wanted.
    if ((options & JOB_SAVE_SR_BLOCKS) && (f.flags & JOB_HAS_SR_BLOCKS)) {
        CString finding;
        finding.Format("Layer %d contains step-and-repeat blocks", region_layer_or_0(f.sr_block));
        need(4, finding, "they will be saved as their copies");
    }
    // A net table of more than 3 entries counts even if no element carries a net.
    if ((options & JOB_SAVE_NETS) && (job_has_nets(layers) || g_net_table.size() > 3))
        need(3, "Data contains net information", "the nets will not be saved");
    return needs;
}

std::vector<JOB_VERSION_NEED> job_version_losses(int version, uint8_t options,
                                                 const LAYER_CHOOSER_BASE& layers) {
    std::vector<JOB_VERSION_NEED> losses = job_version_needs(options, layers);
    // Drops what `version` can hold and keeps the order, so the front entry names the highest
    // version needed. Needs 14, 8 and 5 against version 8 leave only 14.
    std::erase_if(losses, [version](const JOB_VERSION_NEED& n) { return n.version <= version; });
    return losses;
}

int choose_job_version(int highest) {
    return choose_job_version(highest, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                              LAYER_CHOOSER_BASE::all_layers());
}

int choose_job_version(int highest, uint8_t options, const LAYER_CHOOSER_BASE& layers) {
    // The needs come highest first: the first one the allowed version holds decides; each one
    // above it is a loss the user is asked about.
    for (const JOB_VERSION_NEED& n : job_version_needs(options, layers)) {
        if (n.version <= highest)
            return std::max(n.version, std::min(highest, 4));
        // Each need above `highest` gets its own question, and refusing any one of them gives up
        // the save.
        if (!ask_continue("%s", n.question().GetString()))
            return -1;
    }
    // Reached when the job has no needs, or when each of them was above `highest` and the user
    // accepted the loss.
    return highest < 4 ? highest : 4;
}

int confirm_job_version(int version, uint8_t options, const LAYER_CHOOSER_BASE& layers) {
    const std::vector<JOB_VERSION_NEED> losses = job_version_losses(version, options, layers);
    if (losses.empty())
        return version;
    // The list runs from the highest version down, so the first entry's version holds all the
    // others as well.
    const int holds = losses.front().version;
    CString list;
    for (const JOB_VERSION_NEED& n : losses) {
        CString line;
        line.Format("\n%s: %s (version %d%s holds it)", n.finding.GetString(),
                    n.consequence.GetString(), n.version, n.version == 14 ? "" : " or higher");
        list += line;
    }
    CString text;
    // With messages quiet nobody can answer, so the requested version stands and the losses are
    // reported instead of asked about.
    if (messages_quiet()) {
        text.Format("Jobfile version %d cannot hold everything:%s\nSaved as version %d (choose "
                    "version %d to keep it all)",
                    version, list.GetString(), version, holds);
        report_error(176, text.GetString());
        // Answered as a warning of the error table is: the status of the save says so.
        g_last_warning_code = 176;
        return version;
    }
    text.Format("Jobfile version %d cannot hold everything in this job:%s\n\nSave as version %d, "
                "which holds it all?\n(No saves as version %d as described above)",
                version, list.GetString(), holds, version);
    // One box covers all losses, unlike choose_job_version. A negative answer stops the save, 1
    // takes the version that holds everything, and any other answer keeps the requested one.
    const int answer = ask_question_box(text.GetString(), true, true);
    if (answer < 0)
        return -1;
    return answer == 1 ? holds : version;
}
