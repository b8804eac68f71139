/*
 * Ties the stencil model commands to the program's file dialogs and to the document's change
 * notifications. The three dialog functions turn a user's choice into a single string, with an
 * empty string standing for every way of not getting a result. Registration wraps each of them in
 * a function that supplies the current parent window, and the menu handlers pass these wrappers to
 * the model functions, which therefore need no knowledge of windows.
 */
#include "app/stencil_model_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CMainFrame.h"
#include "app/CWaitCursor.h"
#include "app/dialogs/file_prompts.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "foundation/exceptions.h"
#include "foundation/paths.h"
#include "stencil/stencil_apply.h"
#include "stencil/stencil_model_files.h"

#include <vector>

namespace {

constexpr const char* k_filter = "Stencil Models (*.stmod)";

} // namespace

CString save_stencil_model_dialog(QWidget* parent, const CString& text, const CString& folder) {
    CString start = folder;
    CCustomFileDialog dialog(parent, false, "Save Stencil Model", k_stencil_model_extension,
                             nullptr, k_filter, nullptr, &start);
    if (!dialog.DoModal())
        return CString();
    CString path = dialog.path();
    // Must come before the write, so that the path returned is the one really written, extension
    // included.
    ensure_extension(path, k_stencil_model_extension);
    // Begun only after the dialog has closed, so it covers the writing and not the user's
    // choosing.
    const CWaitCursor wait;
    return write_stencil_model_file(path, text) ? path : CString();
}

CString load_stencil_model_dialog(QWidget* parent, const CString& folder) {
    CString start = folder;
    CCustomFileDialog dialog(parent, true, "Load Stencil Model", k_stencil_model_extension, nullptr,
                             k_filter, nullptr, &start);
    if (!dialog.DoModal())
        return CString();
    const CString path = dialog.path();
    CString text;
    if (!read_stencil_model_file(path, text))
        return CString();
    // A failed read has already returned, so an answer with a TAB means that the file was read,
    // even if its text is empty.
    return path + "\t" + text;
}

CString choose_stencil_models_dialog(QWidget* parent, const CString& folder) {
    CString start = folder;
    CCustomFileDialog dialog(parent, true, "Convert From Library", k_stencil_model_extension,
                             nullptr, k_filter, nullptr, &start);
    // Replaces the single-file mode, since a conversion may take several models at once.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!dialog.DoModal())
        return CString();
    const std::vector<CString> files = chosen_files(dialog);
    if (files.empty())
        return CString();
    // The folder is taken from the first file alone, which relies on one dialog choosing from one
    // folder. Files a.stmod and b.stmod give three fields: the folder, a and b.
    CString answer = folder_of(files.front());
    for (const CString& file : files)
        answer += "\t" + file_title_of(file);
    return answer;
}

void register_stencil_model_commands(CommandRouter& router,
                                     const std::function<QWidget*()>& parent) {
    // Captured by value in the wrappers below, because the router keeps them after this function
    // has returned. The parent is asked for at each dialog.
    const auto window = [parent]() -> QWidget* { return parent ? parent() : nullptr; };
    const auto save_dialog = [window](const CString& text, const CString& folder) {
        return save_stencil_model_dialog(window(), text, folder);
    };
    const auto load_dialog = [window](const CString& folder) {
        return load_stencil_model_dialog(window(), folder);
    };
    const auto choose_dialog = [window](const CString& folder) {
        return choose_stencil_models_dialog(window(), folder);
    };
    // Evaluated at each call, so it may be installed before the main frame exists; until then the
    // key is empty.
    g_stencil_models_profile_key = [] {
        return g_main_frame ? g_main_frame->profile_key() : CString();
    };
    // Comes after the key function is set, so any later lookup of the folder finds that function
    // in place.
    forget_stencil_models_folder();

    router.add(
        CommandRouter::Document, k_cmd_stencil_use_model,
        [] {
            run_guarded([] {
                const CWaitCursor wait;
                const int n = use_existing_model();
                // With n of 0 the notification still goes out, but its second argument is false.
                notify_data_changed(false, n > 0);
            });
        },
        [](CCmdUI& ui) { ui.Enable(g_current_stencil_model && selection_in_use_and_shown()); });
    router.add(
        CommandRouter::Document, k_cmd_stencil_save_model,
        [save_dialog] { run_guarded([&] { save_existing_model(save_dialog); }); },
        [](CCmdUI& ui) { ui.Enable(g_current_stencil_model != nullptr); });
    // Has no enabling handler, as loading needs neither a current model nor a selection.
    router.add(CommandRouter::Document, k_cmd_stencil_load_model,
               [load_dialog] { run_guarded([&] { load_model_from_file(load_dialog); }); });
    router.add(
        CommandRouter::Document, k_cmd_stencil_convert_library,
        [choose_dialog] {
            run_guarded([&] {
                const int n = convert_from_library(choose_dialog);
                notify_data_changed(n > 0, n > 0);
            });
        },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
}
