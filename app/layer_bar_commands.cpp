/*
 * Carries out the commands of the layer bar, the layers table and the layer entries of the Edit
 * menu. Most handlers read the current layer from g_db_services, ask for input in a dialog where
 * needed, call the layer operation and then refresh just as much of the display as changed: one
 * row, all rows or the view. Commands without a special enable rule sit in two tables, one for the
 * current layer and one for the whole document, which register_layer_bar_commands turns into
 * router entries. It also installs the toolbar's drop question and context menu.
 */
#include "app/layer_bar_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CWaitCursor.h"
#include "app/dialogs/file_prompts.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/picker_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "app/dialogs/window_helpers.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/frame_requests.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/layer_names.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "editing/negative_to_positive.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/values_with_units.h"
#include "layers_dcodes/layer_alignment.h"
#include "layers_dcodes/layer_bar_menu.h"
#include "layers_dcodes/layer_bar_rows.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/layer_files.h"
#include "layers_dcodes/layer_moves.h"
#include "layers_dcodes/layer_reorganise.h"
#include "layers_dcodes/layers_table_rows.h"
#include "layers_dcodes/polarity_layers.h"
#include "layers_dcodes/ui/CAlignLayersPg1.h"
#include "layers_dcodes/ui/CAlignLayersPg2.h"
#include "layers_dcodes/ui/CDialogCenterL.h"
#include "layers_dcodes/ui/CLayerBarMenu.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"
#include "layers_dcodes/ui/CLayersForInsertDialog.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "layers_dcodes/ui/CSetupLayers.h"
#include "layers_dcodes/ui/via_span_picker.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_insertion.h"
#include "view/selection_state.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

#include <utility>

// Handed by address to auto_align_drill_layers and kept between runs. Until something is written
// here both coordinates are INT32_MAX, which cannot be mistaken for an alignment at the origin.
lPOINT g_last_alignment(INT32_MAX, INT32_MAX);

namespace {

// Asked anew on each call and not cached, because the current layer can change between two
// commands.
int current_layer() {
    return g_db_services.current_layer();
}

// The commands in k_layer_rows index LAYER_DESCRIPTORS by the current layer without a check of
// their own. They rely on the enable handler, which calls this test, to be offered only for layers
// 1 to 255.
bool has_current_layer() {
    const int l = current_layer();
    return l >= 1 && l <= 255;
}

// A range from the layer to itself, for the operations that take a set of layers instead of a
// number.
LAYER_CHOOSER_BASE current_set() {
    return LAYER_CHOOSER_BASE::range_of(current_layer(), current_layer());
}

void redraw() {
    g_db_services.redraw_view();
}

// What every reorganisation does after it changed layer numbers.
void layers_rearranged() {
    // Once numbers or names have moved, any row may be out of date, so refreshing the current
    // layer's row alone would not be enough.
    RefreshLayersUi();
    redraw();
}

// Flips one state bit of the current layer. The new state is the opposite of the present one: with
// the bit set, state & mask is nonzero, on becomes false and the bit is cleared.
void toggle_bit(unsigned mask) {
    if (!has_current_layer())
        return;
    const bool on = (LAYER_DESCRIPTORS[current_layer()].state & mask) == 0;
    set_layer_state_bits(current_set(), on, mask, true);
}

// The help of the type picker: each type's abbreviation and meaning by group.
constexpr const char* k_type_help =
    "--- Signal ---\nSIG\tGeneric signal\nCPU\tCopper upper\nCPL\tCopper lower\n\n"
    "--- Drill and PadMaster ---\nDRI\tMain drill layer (through)\nPTH\tPlated through holes\n"
    "NTH\tNon plated through holes\nVIA\tGeneric via\nVID\tDrill via\nBLI\tBlind via\n"
    "BUR\tBuried via\nPAD\tPadmaster\n\n"
    "--- Mask ---\nSKU\tSilkscreen upper\nSKL\tSilkscreen lower\nMSU\tSoldermask upper\n"
    "MSL\tSoldermask lower\nSPU\tSolderpaste upper\nSPL\tSolderpaste lower\n"
    "\tSolderpaste layers are used for 'Additional Test Points' during netlist extract\n"
    "STU\tStencil upper\nSTL\tStencil lower\n\n"
    "--- Power and Ground ---\nPxx\tPlane layer (could be ground or power) xx=01...99\n"
    "GDx\tGround x=1...5\nPWx\tPower x=1...5\n"
    "\tFor the power and ground types one should use separate index varieties (x, xx)\n"
    "\tonly when the layers contain different voltages,\n"
    "\tbecause then the netlist extract code can report possible shortcuts\n\n"
    "--- Routing ---\nROU\tGeneric rout\nRPE\tExternal rout, plated\n"
    "RNE\tExternal rout, non plated\nRPI\tInternal rout, plated\n"
    "RNI\tInternal rout, non plated\n\n"
    "--- Components ---\nCMU\tComponent info upper\nCML\tComponent info lower\n\n"
    "--- Miscellaneous ---\nBOL\tBoard outline\nOTH\tOther, undefined\n"
    "NFL\tNon-functional layer. Ignored by netlist extract\nPLA\tPlating\nSCG\tScoring\n"
    "BDU\tBack drill upper. Used in netlist extraction\n"
    "BDL\tBack drill lower. Used in netlist extraction\n\n"
    "--- Power and Ground Splits ---\nGSx\tGround split x=1...5\nPSx\tPower split x=1...5\n"
    "\tThe split layer types are used only in vector netlist to demarcate splits\n"
    "\tin the corresponding ground and power layers\n"
    "\tThese are now obsolete as vector netlist is no longer supported";

// Offers the type abbreviations in the order of k_layer_type_list_order as one comma-separated
// text, with the layer's present type preselected. The dialog works on the local text, so Cancel
// leaves the descriptor alone.
void pick_layer_type() {
    const int layer = current_layer();
    CString entries;
    for (const unsigned char type : k_layer_type_list_order) {
        if (!entries.IsEmpty())
            entries += ", ";
        entries += layer_type_abbrev(type);
    }
    CString caption;
    caption.Format("Set Layer %d Type", layer);
    CString chosen = layer_type_abbrev(LAYER_DESCRIPTORS[layer].type);
    CComboBoxDlg dialog(caption.GetString(), entries, nullptr, &chosen, k_type_help);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // The chosen text is turned back into a type number. A negative result means that the
    // abbreviation is not known; it is tested first, so it never reaches change_layer_type.
    const int type = layer_type_from_abbrev(chosen.GetString());
    if (type >= 0 && change_layer_type(layer, type)) {
        refresh_layer_row(layer);
        redraw();
    }
}

void edit_layer_name() {
    const int layer = current_layer();
    // A copy is edited, so the layer keeps its name until rename_layer accepts the new one.
    CString name = LAYER_DESCRIPTORS[layer].name;
    CTextDialog dialog("Set Layer Name", "&Name:", &name);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    if (rename_layer(layer, name.GetString()))
        refresh_layer_row(layer);
}

void edit_board_layer() {
    const int layer = current_layer();
    CString entries;
    // Builds "0, 1, 2" and so on up to 255. Only the first entry goes without the leading comma,
    // because b is 0 there.
    for (int b = 0; b <= 255; ++b)
        entries.AppendFormat(b ? ", %d" : "%d", b);
    CString chosen;
    chosen.Format("%d", int(LAYER_DESCRIPTORS[layer].bnum));
    CComboBoxDlg dialog("Board Layer Number", entries, nullptr, &chosen);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // The row and the view are refreshed only when set_board_layer reports success, so a refused
    // number leaves the display as it is.
    if (set_board_layer(layer, std::atoi(chosen.GetString()))) {
        refresh_layer_row(layer);
        redraw();
    }
}

// The same mode drives the selection and the wording of the status line, so the two cannot
// disagree. The command table passes 0, 1 and -1.
void select_layer(int mode) {
    const int n = select_layer_elements(mode, current_layer());
    show_status("%s", selection_change_text(mode, n, false, false).GetString());
    redraw();
}

// The status text uses mode 0, the one that select_layer(0) reports with.
void select_kind(int kind) {
    const int n = select_layer_kind(current_layer(), kind);
    show_status("%s", selection_change_text(0, n, false, false).GetString());
    redraw();
}

void store_layer_names() {
    CString path = "LayerNames.txt";
    if (browse_for_text_file(path, "Store Layer Names", false))
        save_layer_names_file(path.GetString());
}

void load_layer_names() {
    CString path = "LayerNames.txt";
    if (!browse_for_text_file(path, "Load Layer Names", true))
        return;
    // A names file can touch many layers, so all rows are rebuilt, but only after a successful
    // load.
    if (load_layer_names_file(path.GetString()))
        layers_rearranged();
}

// The destination of the table's row operations; an entry that is no layer range keeps the
// prompt open with the reason.
bool ask_layer_range(const QString& caption, QString* range) {
    CString text(range->toUtf8().constData());
    CTextDialog dialog(caption.toUtf8().constData(), "Layers range:", &text, [](CString entry) {
        LAYER_RANGE parsed;
        // The lower bound is tested apart from the parsing, so an entry such as "0-4" is refused
        // even if it parses as a range.
        if (parse_layer_range(parsed, entry.GetString()) && !parsed.empty() && parsed.first >= 1)
            return true;
        show_error("%s is not a valid layer range.\nEnter a range (l or l-m)\nWhere l and m are "
                   "numbers between 1 and %d",
                   entry.GetString(), 255);
        return false;
    });
    // The caller's range is written only after OK; on Cancel it keeps its old text and the result
    // is false.
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    *range = QString::fromUtf8(text.GetString());
    return true;
}

void open_layers_table(const CString& profile_key) {
    // The table reaches the rest of the program only through these functions: posting commands,
    // asking for a range, choosing files, and reading the job's title and folder.
    CSetupLayers::Services services;
    services.post = [](unsigned id) { post_frame_command(id); };
    services.ask_range = ask_layer_range;
    services.choose_names = [](const QString& start) {
        const std::unique_ptr<CCustomFileDialog> dialog = make_file_browse(
            "Layer Name(s)", nullptr, start.toUtf8().constData(), nullptr, true, true);
        // Cancel returns this list still empty, so the table sees no names and needs no separate
        // flag.
        QStringList names;
        if (run_modal(*dialog) != QDialog::Accepted)
            return names;
        for (const CString& name : chosen_files(*dialog))
            names << QString::fromUtf8(name.GetString());
        return names;
    };
    services.job_title = [] { return QString::fromUtf8(document_title().GetString()); };
    services.job_folder = [] { return QString::fromUtf8(job_folder().GetString()); };
    // With a profile key "K" the section is "K\Persistance\SetupLayers". The spelling is part of
    // the stored key: changing it would cut users off from the state already saved there. Without
    // a key the section stays at its default.
    if (!profile_key.IsEmpty())
        services.registry_section =
            QString::fromUtf8(profile_key.GetString()) + "\\Persistance\\SetupLayers";
    CSetupLayers table(services, QApplication::activeWindow());
    run_modal(table);
    // Done however the table was closed, since layers may have been changed while it was open.
    layers_rearranged();
}

// A command number and a plain function pointer. The lambdas in the tables therefore cannot
// capture anything and must read the current layer when they run.
struct SIMPLE_ROW {
    unsigned id;
    void (*run)();
};

// Commands of the current layer that need only a current layer.
const SIMPLE_ROW k_layer_rows[] = {
    {32919, [] { toggle_bit(LAYER_VISIBLE); }},
    {32921, [] { toggle_bit(LAYER_NEGATIVE); }},
    {32922, [] { toggle_bit(LAYER_SCRATCH); }},
    {32924, pick_layer_type},
    {32925, edit_layer_name},
    {33184, edit_board_layer},
    {33296,
     [] {
         // Passes the board layer number and not the layer number, so the command concerns the
         // board layer that the current layer belongs to.
         set_board_layer_flags(LAYER_DESCRIPTORS[current_layer()].bnum, true, LAYER_VISIBLE);
         redraw();
     }},
    {33298,
     [] {
         set_board_layer_flags(LAYER_DESCRIPTORS[current_layer()].bnum, false, LAYER_VISIBLE);
         redraw();
     }},
    {33140, [] { select_layer(0); }},
    {33070, [] { select_layer(1); }},
    {33071, [] { select_layer(-1); }},
    {33479, [] { select_kind(k_bar_select_all); }},
    {33480, [] { select_kind(k_bar_select_traces); }},
    {33481, [] { select_kind(k_bar_select_pads); }},
    {33482, [] { select_kind(k_bar_select_polygons); }},
    {33483, [] { select_kind(k_bar_select_routing); }},
    {33592,
     [] {
         set_layers_visibility(current_set(), false);
         RefreshLayersUi();
         redraw();
     }},
    {34029,
     [] {
         const int l = current_layer();
         // Only the membership in g_stay_visible_layers flips; the layer's own visible bit is not
         // touched. One row shows the change, so no redraw of the view follows.
         g_stay_visible_layers.set(l, !g_stay_visible_layers.contains(l));
         refresh_layer_row(l);
     }},
    {33658,
     [] {
         if (pick_via_span(current_layer(), QApplication::activeWindow()))
             layers_rearranged();
     }},
    {33654,
     [] {
         CWaitCursor wait;
         BUSY_GUARD busy(1);
         // The conversion records its own undo steps.
         convert_negative_to_positive(current_set());
         notify_data_changed(true, true);
         redraw();
     }},
    {10,
     [] {
         show_info("Layer %d: %s", current_layer(),
                   layer_description(current_layer(), 200).GetString());
     }},
};

// The document's reorganisations and files.
const SIMPLE_ROW k_document_rows[] = {
    {33413,
     [] {
         // The rows and the view are rebuilt only when the operation reports a change, as with the
         // ordering and type-guessing commands below.
         if (compact_job_layers())
             layers_rearranged();
     }},
    {33227,
     [] {
         if (order_layers_by_board_layer())
             layers_rearranged();
     }},
    {33141,
     [] {
         // The count is reported even when it is 0, so the user gets an answer, but the display is
         // rebuilt only when something was renumbered.
         const int n = renumber_board_layers();
         report_operation_count(n, "layer", "renumbered");
         if (n)
             layers_rearranged();
     }},
    {33808,
     [] {
         if (guess_layer_types_from_names())
             layers_rearranged();
     }},
    {33809,
     [] {
         int32_t points = g_app_settings.get(settings_field::layers_table_font_points);
         // A stored size outside 7 to 20, such as 0 or 30, is replaced by 8, so the prompt starts
         // from a value within its own limits. Those limits also mean that the cast to uint8_t
         // below loses nothing.
         if (points < 7 || points > 20)
             points = 8;
         CDialogInt prompt("Font Points", &points, 7, 20, QApplication::activeWindow());
         if (run_modal(prompt) != QDialog::Accepted)
             return;
         g_app_settings.set(settings_field::layers_table_font_points, uint8_t(points));
         show_info("You need to close this dialog and re-open for changes to take effect");
     }},
    {33930,
     [] {
         // The font dialog works on a copy, so Cancel leaves the setting as it was.
         LOGFONT font = g_app_settings.get(settings_field::layer_bar_font);
         if (!choose_font(font))
             return;
         // Stored before the bar is told, because apply_font is given no font as an argument. When
         // no bar exists, only the setting changes.
         g_app_settings.set(settings_field::layer_bar_font, font);
         if (CLayersToolbar* bar = CLayersToolbar::current())
             bar->apply_font();
     }},
    {33783, store_layer_names},
    {33784, load_layer_names},
    {1260,
     [] {
         set_all_layers_visible(-1);
         layers_rearranged();
     }},
};

// The tolerance of Auto-Align Drill Layers.
constexpr Setting<VALUE_WITH_UNITS> k_align_tolerance{3328};

// Preferences > User Confirmation For > Drag And Drop Layers: while bit 1 of the confirmation
// byte is set, a dragged layer moves only after Yes; "Don't ask again" clears the bit.
bool confirm_layer_drop(int from, int onto) {
    const uint8_t options = g_app_settings.get(settings_field::confirmation_options);
    if (!(options & settings_field::confirm_layer_drop_mask))
        return true;
    const uint32_t answer = ask_dont_ask_again(
        format_string("Layer #%d will be inserted before layer #%d.\nAre you sure?", from, onto));
    // The two bits of the answer are independent: 1 is Yes, 2 is "Don't ask again". Answer 3 moves
    // the layer and ends the question; answer 2 refuses this move but also ends it, so later drags
    // move at once. Only this question's bit is cleared, and the other confirmations in the byte
    // are kept.
    if (answer & 2)
        g_app_settings.set(settings_field::confirmation_options,
                           uint8_t(options & ~settings_field::confirm_layer_drop_mask));
    return (answer & 1) != 0;
}

// Edit > Move Layers XY Position > Move By Displacement: the layers (at first every loaded
// layer), then the displacement.
void move_layers_by_displacement() {
    // Collected from the layers that hold data, so the chooser opens with exactly these ticked.
    LAYER_CHOOSER_BASE loaded;
    for (int l = 1; l <= 255; ++l)
        loaded.set(l, layer_has_data(l));
    LAYER_CHOOSER_BASE set = loaded;
    CLayersChooseDialog layers("Move Layers", &set, nullptr, require_some_layer);
    layers.set_empty_names_no_layer(true);
    if (run_modal(layers) != QDialog::Accepted)
        return;
    lPOINT displacement(0, 0);
    CDialogXY xy("Move Layers", &displacement, 3);
    if (run_modal(xy) != QDialog::Accepted)
        return;
    // Only a displacement of zero in both directions is refused, with a message; (0, 5) is a valid
    // move. Cancelling either dialog ends the command silently, before any layer has moved.
    if (displacement.x == 0 && displacement.y == 0) {
        report_error(86);
        return;
    }
    move_layers_by(displacement.x, displacement.y, set);
    redraw();
}

// Edit > Move Layers XY Position > Auto-Align Drill Layers: the tolerance (kept in the
// settings), then the alignment; the result text in "Alignment Results".
void auto_align_drill_layers_command() {
    VALUE_WITH_UNITS tolerance = g_app_settings.get(k_align_tolerance);
    CDialogDim dialog("Tolerance", &tolerance, false);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // Kept with the unit it was entered in and before the range check, so the next prompt starts
    // from this entry even when it is refused below.
    g_app_settings.set(k_align_tolerance, tolerance);
    const int db = tolerance.to_db();
    // The check is made in database units, whatever unit was typed. Both ends are allowed, so a
    // tolerance of 0 goes through.
    if (db < 0 || db > 1000000000) {
        report_error(158);
        return;
    }
    // The returned text is either the report or the reason for failure, and only this flag tells
    // which. After a failure the view is not redrawn.
    bool failed = false;
    const CString text = auto_align_drill_layers(db, &g_last_alignment, &failed);
    if (failed) {
        show_error_text(text.GetString());
        return;
    }
    redraw();
    show_text_modal("Alignment Results", text, nullptr);
}

// Edit > Move Layers XY Position > Center To Frame: the operation's layers, asked "Center
// Layers In Frame" when they are more than one.
void center_layers_to_frame_command() {
    const LAYER_CHOOSER_BASE set = operation_layer_range_set();
    if (!set.any())
        return;
    // With a single layer there is nothing to choose between, so the question is skipped and this
    // value stands. For layers 4 to 4, first and last are equal; for 4 to 6 the dialog decides.
    bool together = true;
    if (set.first() != set.last()) {
        CDialogCenterL dialog;
        if (run_modal(dialog) != QDialog::Accepted)
            return;
        together = dialog.together();
    }
    if (center_layers_in_frame(set.first(), set.last(), together, job_frame()) > 0)
        redraw();
}

// Edit > Move Layers XY Position > Align Visible Layers: the sheet "Align Visible Layers" of
// the pages "Match..." and "Fixed Layers"; OK keeps the choices and aligns.
void align_visible_layers_command() {
    const std::vector<int> layers = align_candidate_layers();
    // Fewer than two layers leave nothing to align. The check also guarantees that layers.front()
    // below has an element to return.
    if (layers.size() < 2) {
        show_error("At least 2 layers need to be visible");
        return;
    }
    QDialog sheet;
    sheet.setWindowTitle("Align Visible Layers");
    auto* tabs = new QTabWidget(&sheet);
    // Both pages start from the kept choices. They are created without a parent, and addTab hands
    // them to the tab widget, which the sheet owns. They live as long as the sheet on the stack,
    // so they can still be read after it has closed and must not be deleted here.
    auto* match = new CAlignLayersPg1(g_align_choices);
    auto* fixed = new CAlignLayersPg2(g_align_choices, layers.front(), current_layer());
    tabs->addTab(match, "Match...");
    tabs->addTab(fixed, "Fixed Layers");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &sheet);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    auto* layout = new QVBoxLayout(&sheet);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    if (run_modal(sheet) != QDialog::Accepted)
        return;
    // Each page writes its part into the same g_align_choices, so both must save before
    // align_visible_layers reads it. After Cancel neither does, and the earlier choices remain.
    match->save(&g_align_choices);
    fixed->save(&g_align_choices);
    show_progress("Working");
    if (align_visible_layers(g_align_choices, current_layer()) > 0)
        redraw();
}

// Edit > Paint And Scratch.
void register_polarity_commands(CommandRouter& router) {
    // Shared by the commands that split or combine layers: these change which layers exist as well
    // as their data, so the rows, the view and the changed mark are all brought up to date.
    const auto after = [] {
        layers_rearranged();
        g_db_services.mark_data_changed();
    };
    router.add(
        CommandRouter::Document, 33418,
        [after] {
            // The call of after() stands outside the guarded function, so it is not among the
            // steps that an exception in the separation would cut short.
            run_guarded([] { separate_one_layer(current_layer()); });
            after();
        },
        [](CCmdUI& ui) {
            const int l = current_layer();
            // The count of polarity switches tells how many further layers the separation needs:
            // layer 4 with 2 switches reads "Separate Layer 4 Into 4-6". With no switches but
            // scratch at the start, the entry offers the extraction instead.
            const int n = has_current_layer() ? layer_switch_count(l) : 0;
            CString text;
            if (n > 0)
                text.Format("&Separate Layer %d Into %d-%d", l, l, l + n);
            else if (has_current_layer() && layer_starts_with_scratch(l))
                text.Format("&Extract Inner Scratch In Layer %d", l);
            // An empty text means that neither case applies: the entry is disabled and keeps the
            // caption it had.
            ui.Enable(!text.IsEmpty());
            if (!text.IsEmpty())
                ui.SetText(text.GetString());
        });
    router.add(
        CommandRouter::Document, 33419,
        [] {
            run_guarded([] {
                if (expose_scratch(current_layer()))
                    redraw();
            });
        },
        [](CCmdUI& ui) {
            // The current layer is checked first, so layer_starts_with_scratch is not asked about
            // a number outside 1 to 255.
            ui.Enable(has_current_layer() && layer_starts_with_scratch(current_layer()));
        });
    router.add(
        CommandRouter::Document, 33424,
        [after] {
            run_guarded([] { separate_all_layers(); });
            after();
        },
        [](CCmdUI& ui) { ui.Enable(any_layer_needs_separation()); });
    router.add(
        CommandRouter::Document, 33420,
        [after] {
            run_guarded([] { combine_at_layer(current_layer()); });
            after();
        },
        [](CCmdUI& ui) {
            // Filled by board_layer_run but not needed for the menu entry.
            int inactive = 0;
            const LAYER_RANGE run =
                has_current_layer() ? board_layer_run(current_layer(), &inactive) : LAYER_RANGE{};
            // Combining takes at least two layers: a run of 5 to 5 disables the entry, while 5 to
            // 7 enables it as "Combine Layers 5-7".
            const bool ok = !run.empty() && run.last > run.first;
            ui.Enable(ok);
            if (ok) {
                CString text;
                text.Format("&Combine Layers %d-%d", run.first, run.last);
                ui.SetText(text.GetString());
            }
        });
    router.add(
        CommandRouter::Document, 33422,
        [after] {
            run_guarded([] { combine_all_board_layers(); });
            after();
        },
        [](CCmdUI& ui) { ui.Enable(has_combinable_layers()); });
}

} // namespace

void register_layer_bar_commands(CommandRouter& router, std::function<CString()> profile_key) {
    // The key is asked for each time the table opens, so a profile changed after registration is
    // respected. Without a function the key is empty.
    router.add(CommandRouter::Document, 32784,
               [profile_key] { open_layers_table(profile_key ? profile_key() : CString()); });
    // Each handler keeps its own copy of the function pointer. All these entries share one enable
    // rule, a valid current layer, so a command with another condition must be registered
    // separately.
    for (const SIMPLE_ROW& row : k_layer_rows)
        router.add(
            CommandRouter::Document, row.id, [run = row.run] { run_guarded(run); },
            [](CCmdUI& ui) { ui.Enable(has_current_layer()); });
    // These work on the whole document, so they are registered without an enable handler and do
    // not depend on a current layer.
    for (const SIMPLE_ROW& row : k_document_rows)
        router.add(CommandRouter::Document, row.id, [run = row.run] { run_guarded(run); });
    // All Layers Visible is offered while some layer is hidden.
    router.add(
        CommandRouter::Document, 1261,
        [] {
            run_guarded([] {
                set_all_layers_visible(1);
                layers_rearranged();
            });
        },
        [](CCmdUI& ui) {
            bool hidden = false;
            // The loop ends at the first hidden layer. The entry is therefore disabled only when
            // all 255 are visible.
            for (int l = 1; l <= 255 && !hidden; ++l)
                hidden = !LAYER_DESCRIPTORS[l].is_visible();
            ui.Enable(hidden);
        });
    // The handler flips the flag and nothing more; the check mark is read back from the same flag
    // whenever the menu entry is updated.
    router.add(
        CommandRouter::Document, 33639, [] { g_layer_bar_shortcuts = !g_layer_bar_shortcuts; },
        [](CCmdUI& ui) { ui.SetCheck(g_layer_bar_shortcuts); });
    // The bar's entries that are the Edit menu's commands.
    for (const auto& [bar, edit] :
         {std::pair{33775u, 33774u}, std::pair{33414u, 33418u}, std::pair{33415u, 33420u},
          std::pair{33425u, 33424u}, std::pair{33426u, 33422u}})
        router.add(CommandRouter::Document, bar, [edit = edit] { post_frame_command(edit); });
    register_polarity_commands(router);
    router.add(CommandRouter::Document, 33101, [] { run_guarded(move_layers_by_displacement); });
    // Insert > Into Layers...: where new elements go.
    router.add(CommandRouter::Frame, 33657, [] { run_guarded(run_insert_layers_dialog); });
    router.add(CommandRouter::Document, 33746,
               [] { run_guarded(auto_align_drill_layers_command); });
    router.add(CommandRouter::Document, 32841, [] { run_guarded(align_visible_layers_command); });
    router.add(CommandRouter::Document, 32928, [] { run_guarded(center_layers_to_frame_command); });
    router.add(
        CommandRouter::Document, 32842,
        [] {
            run_guarded([] {
                if (center_layer_to_layers(current_layer()) > 0)
                    redraw();
            });
        },
        [](CCmdUI& ui) {
            const int l = current_layer();
            // The range check comes first in the chain, so LAYER_DESCRIPTORS is indexed only with
            // a valid layer.
            ui.Enable(has_current_layer() && LAYER_DESCRIPTORS[l].is_visible() &&
                      layer_has_data(l));
        });

    // Both hooks belong to the toolbar class and not to one bar, so they can be set before any bar
    // exists.
    CLayersToolbar::confirm_layer_drop() = confirm_layer_drop;
    // The router is captured by reference here and again in the menu's commands, so it must
    // outlive the toolbar's use of this hook.
    CLayersToolbar::context_menu() = [&router](int layer, QPoint global) {
        CLayerBarMenu::Commands commands;
        commands.post = [](unsigned id) { post_frame_command(id); };
        // Lets the menu find out which command numbers have a handler in the router.
        commands.available = [&router](unsigned id) { return router.has_handler(id); };
        auto* menu = new CLayerBarMenu(layer, std::move(commands), CLayersToolbar::current());
        // popup returns while the menu is still open, so it cannot live on the stack; this
        // attribute makes Qt delete it once it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(global);
    };
}
