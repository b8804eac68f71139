/*
 * Menu rows and automation meet here in three driver functions: the rows only obtain a path from a
 * file dialog, and the drivers do the work, so a script with a path of its own takes the same
 * route. Import and export let errors out to their caller, while the centroid driver guards itself
 * and reports success as a bool. Registration stores the function that yields the parent window,
 * which the windows opened here share.
 */
#include "app/component_file_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CWaitCursor.h"
#include "app/app_state.h"
#include "app/dialogs/file_prompts.h"
#include "app/dialogs/picker_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "app/file_filters.h"
#include "components/PackageStore.h"
#include "components/component_settings.h"
#include "components/pick_and_place.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/CAMUserMessages.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "platform/ui/run_modal.h"

#include <stdexcept>
#include <vector>

namespace {

// Empty until registration; a driver called before that opens its windows without a parent.
std::function<QWidget*()> g_parent;

QWidget* parent_widget() {
    return g_parent ? g_parent() : nullptr;
}

// The two tables run in parallel, and the index into them is also what the settings keep. Changing
// the order would give stored values another meaning: index 2 is Semicolon here and ';' below.
const char* const k_separator_names[4] = {"Tab", "Comma", "Semicolon", "Space"};
const char k_separators[4] = {'\t', ',', ';', ' '};

CString pick_and_place_filter() {
    return qt_file_filter(build_file_filter(0, {{"Korvath Pick-and-Place", "krvpnp"}}));
}

void show_missing_packages(const std::vector<CString>& missing) {
    if (missing.empty())
        return;
    const char* const intro =
        "The following package names were not defined. The default footprint will be used:";
    // A run without a window (started by a script, or in the background) opens no window that
    // nobody could close: the names go to the status line.
    if (is_ui_suppressed()) {
        // The names are joined on one line, with the comma put before each name but the first:
        // "A", then "A, B".
        CString names;
        for (const CString& name : missing)
            names += CString(names.IsEmpty() ? "" : ", ") + name;
        show_status("%s %s", intro, names.GetString());
        return;
    }
    CString text = CString(intro) + "\n\n";
    for (const CString& name : missing)
        text += name + "\n";
    show_text_modal("Missing Package Info", text, parent_widget());
}

// Enables the rows that write component data; Import stays available, since it has to work in a
// job without packages.
bool has_packages() {
    return !KRV::g_packages.empty();
}

void run_import() {
    std::unique_ptr<CCustomFileDialog> dialog =
        make_file_browse("Import components from Korvath components file", "krvpnp", "",
                         pick_and_place_filter(), false, true);
    // The lambda adds no handling of its own, so an error in one file leaves it with that file's
    // path already in the text.
    run_file_dialog_each(*dialog, [](CString path) { import_components_file(path); });
}

void run_export() {
    const CString initial = document_title_with_extension("krvpnp");
    std::unique_ptr<CCustomFileDialog> dialog =
        make_file_browse("Export to Korvath components file", "krvpnp", initial,
                         pick_and_place_filter(), false, false);
    run_file_dialog_each(*dialog, [](CString path) { export_components_file(path); });
}

void run_save_centroid() {
    const CString initial = document_title_with_extension("csv");
    std::unique_ptr<CCustomFileDialog> dialog =
        make_file_browse("Save a standard centroid file", "csv", initial,
                         qt_file_filter(build_file_filter(0, {{"Centroid Files", "csv"}})), false,
                         false);
    if (!dialog->DoModal())
        return;
    save_centroid_file(dialog->path());
}

} // namespace

void import_components_file(const char* path) {
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    show_progress("Importing");
    // The reader collects undefined package names here. They are no error: the import goes
    // through, and the names are shown after the closing status.
    std::vector<CString> missing;
    // Only std::runtime_error gets the file name added; other exceptions pass unchanged. For the
    // text "bad line" and the file a.krvpnp the caller sees "bad line", then "in a.krvpnp" on the
    // next line. The closing status is skipped in either case.
    try {
        KRV::import_pick_and_place(path, &missing);
    } catch (const std::runtime_error& e) {
        // The reader's text says what is wrong; the file it lies in is named too, for a script
        // that reads several.
        throw std::runtime_error(std::string(e.what()) + "\nin " + path);
    }
    show_status("Imported from %s", path);
    show_missing_packages(missing);
}

void export_components_file(const char* path) {
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    show_progress("Exporting");
    // A failure leaves by exception, so the "Exported" status appears only after the writer has
    // returned.
    KRV::export_pick_and_place(path);
    show_status("Exported to %s", path);
}

bool save_centroid_file(const char* path) {
    // The picker takes its choices as one text, "Tab, Comma, Semicolon, Space", and gives back a
    // position that must match the tables above.
    CString entries;
    for (const char* name : k_separator_names)
        entries += CString(entries.IsEmpty() ? "" : ", ") + name;
    // A stored value outside 0 to 3 falls back to Tab, so the picker never starts on a missing
    // entry.
    int32_t index = g_app_settings.get(settings_field::centroid_separator);
    if (index < 0 || index > 3)
        index = 0;
    CComboBoxDlg picker("Separator Character", entries, &index, nullptr, nullptr,
                        parent_widget());
    // The index is tested again because the picker writes to it, and it is used below to read a
    // table of four. This test also makes the narrowing to uint8_t lossless.
    if (run_modal(picker) != QDialog::Accepted || index < 0 || index > 3)
        return false;
    // The choice is kept as soon as it is confirmed, even if writing the file then fails.
    g_app_settings.set(settings_field::centroid_separator, static_cast<uint8_t>(index));
    CWaitCursor wait;
    BUSY_GUARD busy(1);
    CAMUserMessages messages("Saving", false);
    const CString target = path;
    // The guard's result is the function's result, so a caller learns of a failure from false and
    // needs no guard for the write.
    return run_guarded([&] {
        KRV::write_centroid_file(target, k_separators[index], messages);
        show_status("Centroid data saved to %s", target.GetString());
    });
}

// The parent function must be stored before a row can run, as the dialogs read it through
// parent_widget.
void register_component_file_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    g_parent = std::move(parent);
    router.add(CommandRouter::Document, k_cmd_import_components, [] { run_import(); });
    router.add(
        CommandRouter::Document, k_cmd_export_components, [] { run_export(); },
        [](CCmdUI& ui) { ui.Enable(has_packages()); });
    router.add(
        CommandRouter::Document, k_cmd_save_centroid_file, [] { run_save_centroid(); },
        [](CCmdUI& ui) { ui.Enable(has_packages()); });
}
