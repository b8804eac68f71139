// Stencil model files, the models folder, the model library and the model commands.
#include "stencil/stencil_model_files.h"

#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/CFolderUtils.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "platform/CRegistry.h"
#include "stencil/stencil_apply.h"
#include "stencil/stencil_model.h"

#include <algorithm>
#include <sstream>

// Reads, writes and ranks stencil model files and runs the commands that load, save and apply
// models. Three of the commands hand the remembered folder to a dialog callback and store the
// folder of its answer again; the fourth applies the current model without a dialog. The folder
// lives in one global, and a loaded flag beside it decides whether the profile still has to be
// asked. A library batch reads and sorts its models before the selection is touched, then gathers
// their polygons in the pending tables, which are committed inside one undo step.
CString g_stencil_models_folder;
std::function<CString()> g_stencil_models_profile_key;

namespace {

constexpr const char* k_folder_value = "StencilModelsFolder";

CString settings_key(const char* profile_key) {
    return CString(profile_key) + "\\Settings";
}

// The folder is read from the profile once, when it is first needed.
bool g_folder_loaded = false;

// Without a callback the key is empty, which the callers here take as "no profile" and so leave
// the registry alone.
CString current_profile_key() {
    return g_stencil_models_profile_key ? g_stencil_models_profile_key() : CString();
}

const CString& models_folder() {
    if (!g_folder_loaded) {
        // Set before the key is known, so that a run without a profile key does not ask again on
        // later calls. Only forget_stencil_models_folder clears it.
        g_folder_loaded = true;
        const CString key = current_profile_key();
        if (!key.IsEmpty())
            load_stencil_models_folder(key);
    }
    return g_stencil_models_folder;
}

// Splits a service's answer at TAB characters.
std::vector<CString> tab_fields(const CString& answer) {
    std::vector<CString> fields;
    std::istringstream in(answer.str());
    // Empty fields between two TABs are kept, but a TAB at the very end adds none:
    // "F<TAB>A<TAB><TAB>B" gives F, A, an empty field and B.
    for (std::string field; std::getline(in, field, '\t');)
        fields.emplace_back(field);
    return fields;
}

// The number of pads of a model's pattern and the area of the box around them.
double pattern_box_area(const STENCIL_MODEL& model) {
    lRECT box;
    for (const LANDING& landing : model.pattern.landings)
        box.include(landing.placed_box());
    if (box.is_inverted())
        return 0;
    // Multiplied as doubles because a box of 100,000 by 100,000 units already has an area of
    // 10,000,000,000, beyond 32 bits.
    return double(box.width()) * double(box.height());
}

} // namespace

void load_stencil_models_folder(const char* profile_key) {
    g_folder_loaded = true;
    CString folder;
    const CRegistry registry;
    // When the profile has no such value the global keeps what it held.
    if (registry.GetString(settings_key(profile_key), k_folder_value, folder))
        g_stencil_models_folder = folder;
}

bool save_stencil_models_folder(const char* profile_key) {
    CRegistry registry;
    return registry.SetString(settings_key(profile_key), k_folder_value, g_stencil_models_folder);
}

void remember_stencil_models_folder(const char* folder) {
    // Marks the folder as known, so the next models_folder() returns this one and does not read
    // the profile over it.
    g_folder_loaded = true;
    g_stencil_models_folder = folder;
    const CString key = current_profile_key();
    if (!key.IsEmpty())
        save_stencil_models_folder(key);
}

void forget_stencil_models_folder() {
    g_folder_loaded = false;
    g_stencil_models_folder.Empty();
}

bool read_stencil_model_file(const char* path, CString& text) {
    std::string data;
    if (!read_limited_input_file(path, k_stencil_model_file_max, "stencil model", data))
        return false;
    text = CString(std::move(data));
    return true;
}

bool write_stencil_model_file(const char* path, const char* text) {
    size_t bytes = 0;
    // Counts the size on disk: a lone "\n" costs two bytes because it is written as "\r\n", while
    // an existing "\r\n" is counted as it stands. Both "a\nb" and "a\r\nb" give 4. The p == text
    // test keeps p[-1] from reading before the first character.
    for (const char* p = text; *p; ++p)
        bytes += (*p == '\n' && (p == text || p[-1] != '\r')) ? 2 : 1;
    if (bytes > k_stencil_model_file_max) {
        show_error("Can't write stencil model '%s': the model needs %zu bytes, more than %zu", path,
                   bytes, k_stencil_model_file_max);
        return false;
    }
    return write_text_file(path, text);
}

int compare_stencil_models(const STENCIL_MODEL& a, const STENCIL_MODEL& b) {
    if (a.kind != b.kind) {
        if (a.kind == STENCIL_COMPONENT)
            return -1;
        if (b.kind == STENCIL_COMPONENT || a.kind == STENCIL_WINDOWS)
            return 1;
        if (b.kind == STENCIL_WINDOWS)
            return -1;
        // Two different pair kinds are ranked by kind code, whatever their sizes: a homebase (1)
        // comes before a custom pair (4). The box area decides only between models of the same
        // kind.
        return a.kind < b.kind ? -1 : 1;
    }
    // Components with equally many pads fall through to the box area below.
    if (a.kind == STENCIL_COMPONENT && a.pattern.count() != b.pattern.count())
        return a.pattern.count() > b.pattern.count() ? -1 : 1;
    if (a.kind == STENCIL_WINDOWS) {
        if (a.options.segments_x == b.options.segments_x)
            return 0;
        return a.options.segments_x > b.options.segments_x ? -1 : 1;
    }
    const double area_a = pattern_box_area(a);
    const double area_b = pattern_box_area(b);
    if (area_a == area_b)
        return 0;
    return area_a > area_b ? -1 : 1;
}

std::vector<NAMED_STENCIL_MODEL> read_stencil_model_library(const CString& folder,
                                                            const std::vector<CString>& names) {
    std::vector<NAMED_STENCIL_MODEL> models;
    for (const CString& name : names) {
        const CString path = make_file_path(folder, name, k_stencil_model_extension);
        CString text;
        if (!read_small_file(path, text, unsigned(k_stencil_model_file_max)))
            throw_error("Cannot read model \"%s\"", path.GetString());
        auto model = std::make_unique<STENCIL_MODEL>();
        model->from_text(text);
        models.push_back({file_title_of(path), std::move(model)});
    }
    if (models.empty())
        throw_error("No stencil models found");
    // The "< 0" makes equal models compare false both ways, as std::sort requires. Models that tie
    // may end up in either order, not necessarily that of the names.
    std::sort(models.begin(), models.end(),
              [](const NAMED_STENCIL_MODEL& a, const NAMED_STENCIL_MODEL& b) {
                  return compare_stencil_models(*a.model, *b.model) < 0;
              });
    return models;
}

int use_existing_model() {
    if (!g_current_stencil_model) {
        show_error("There is no current stencil model");
        return -1;
    }
    BUSY_GUARD busy(1);
    int result = -1;
    {
        // The inner block closes the undo step before the function returns, with the pending
        // tables already cleared.
        UndoStepScope step;
        result = apply_current_model(*g_current_stencil_model);
        clear_pending_tables();
    }
    return result;
}

CString save_existing_model(const STENCIL_MODEL_SAVE_DIALOG& save_dialog) {
    if (!g_current_stencil_model) {
        show_error("There is no current stencil model");
        return CString();
    }
    CString path;
    try {
        const CString text = g_current_stencil_model->to_text();
        // The dialog does the writing itself; an empty path means that it was cancelled.
        path = save_dialog(text, models_folder());
        if (!path.IsEmpty()) {
            remember_stencil_models_folder(folder_of(path));
            show_status("Model saved to %s", path.GetString());
        }
    } catch (const KRV_EXC_BASE& e) {
        show_info("%s", internal_error_text("%s", e.message().GetString()).GetString());
        // The dialog may already have answered when something later throws, and a path left here
        // would tell the caller that the save succeeded.
        path.Empty();
    } catch (const std::exception& e) {
        show_info("%s", internal_error_text("%s", e.what()).GetString());
        path.Empty();
    }
    return path;
}

bool load_model_from_file(const STENCIL_MODEL_FOLDER_DIALOG& load_dialog) {
    // The current model stays until a new one has been read: Cancel or a file that does not
    // read leaves it as it was.
    const CString answer = load_dialog(models_folder());
    if (answer.IsEmpty())
        return false;
    // The path, a TAB and the whole text (which may hold TABs of its own).
    const std::string& s = answer.str();
    const size_t tab = s.find('\t');
    const CString path(s.substr(0, tab));
    // Only the first TAB separates, so later ones stay in the text. Without a TAB the text must be
    // set empty explicitly: npos + 1 wraps to 0 and would return the whole answer as the text.
    const CString text(tab == std::string::npos ? std::string() : s.substr(tab + 1));
    const CString title = file_title_of(path);
    // Done before the text is parsed, so the folder is kept even when the model turns out not to
    // read.
    remember_stencil_models_folder(folder_of(path));
    try {
        auto model = std::make_unique<STENCIL_MODEL>();
        model->from_text(text);
        g_current_stencil_model = std::move(model);
    } catch (const KRV_EXC_BASE& e) {
        report_krv_exception(e, title);
        return false;
    }
    show_status("Model loaded from %s", path.GetString());
    return true;
}

int convert_from_library(const STENCIL_MODEL_FOLDER_DIALOG& choose_dialog) {
    MESSAGE_SCOPE scope;
    const CString answer = choose_dialog(models_folder());
    if (answer.IsEmpty())
        return 0;
    // Stays -1 when the guarded block throws or the selection is refused; a completed batch
    // overwrites it, possibly with 0.
    int result = -1;
    run_guarded([&] {
        const std::vector<CString> fields = tab_fields(answer);
        remember_stencil_models_folder(fields[0]);
        std::vector<CString> names;
        for (size_t i = 1; i < fields.size() && !fields[i].IsEmpty(); ++i)
            names.push_back(fields[i]);
        // Every chosen file is parsed before the selection is confirmed, so one bad file ends the
        // command with the board unchanged.
        std::vector<NAMED_STENCIL_MODEL> models = read_stencil_model_library(fields[0], names);
        if (!confirm_selection_without_sr())
            return;
        clear_current_stencil_model();
        BUSY_GUARD busy(1);
        UndoStepScope step;
        g_last_error_code = 0;
        // A model that fails part way leaves the pads that earlier models replaced: their
        // apertures are committed with them before the failure is reported.
        try {
            for (NAMED_STENCIL_MODEL& named : models) {
                show_progress("Processing with: %s", named.name.GetString());
                named.model->apply_to_matches();
            }
        } catch (...) {
            // Runs while the undo step is still open, so the partial result can be undone as one
            // step.
            if (move_pending_tables(0, 0, true, true) > 0)
                g_db_services.mark_data_changed();
            throw;
        }
        const int n = move_pending_tables(0, 0, true, true);
        report_operation_count(n, "polygon", "generated");
        if (n > 0)
            g_db_services.mark_data_changed();
        result = n;
    });
    // Placed after the guarded block so that it also runs when the batch failed or was refused.
    clear_pending_tables();
    clear_progress_text();
    return result;
}
