#pragma once
// Stencil model files and the model library: one model per file in its definition text
// (extension "stmod", at most 30000 bytes), the folder last used for them, and the model
// commands of Special Modules > Stencil Apertures: Use Existing Model, Save Existing Model, Load
// Model From File and Convert From Library (a batch that applies every chosen model in one undo
// step).
//
// The dialogs that save, load and choose model files belong to the window program, which passes
// them to the commands. Their answers: save (text, folder) -> the path written; load (folder) ->
// the path, a TAB and the file's text; choose (folder) -> the folder followed by one or more
// file names without extension, all separated by TAB. Cancel answers an empty text.
// User-interface thread only.

#include "platform/CString.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class STENCIL_MODEL;

inline constexpr size_t k_stencil_model_file_max = 30000;
inline constexpr const char* k_stencil_model_extension = "stmod";

using STENCIL_MODEL_SAVE_DIALOG =
    std::function<CString(const CString& text, const CString& folder)>;
using STENCIL_MODEL_FOLDER_DIALOG = std::function<CString(const CString& folder)>;

// The folder last used for model files (empty: none yet). Kept in the profile's "Settings" as
// "StencilModelsFolder" under the registry key that the caller names.
extern CString g_stencil_models_folder;
void load_stencil_models_folder(const char* profile_key);
bool save_stencil_models_folder(const char* profile_key);

// The profile key under which the models folder is kept (empty: it lives only for the run);
// filled by the user interface.
extern std::function<CString()> g_stencil_models_profile_key;
// Sets the folder and keeps it in the profile.
void remember_stencil_models_folder(const char* folder);
// Forgets the folder until it is next needed, when it is read from the profile again (a start
// of the program).
void forget_stencil_models_folder();

// The whole text of a model file: a regular file of at most 30000 bytes; false after a message
// naming the file otherwise.
bool read_stencil_model_file(const char* path, CString& text);
// Writes the text with "\r\n" line ends through a temporary file (the old file stays on
// failure); a text whose file would exceed 30000 bytes is refused. False after a message.
bool write_stencil_model_file(const char* path, const char* text);

// Order of a library batch (negative: a first): component models first, more pads first; then
// pair models, the larger pattern box first; windows models last, more segments in X first.
int compare_stencil_models(const STENCIL_MODEL& a, const STENCIL_MODEL& b);

// One model of a library with the file title it came from.
struct NAMED_STENCIL_MODEL {
    CString name;
    std::unique_ptr<STENCIL_MODEL> model;
};
// Reads "<folder>/<name>.stmod" for every name and sorts the models by compare_stencil_models.
// Throws KRV_EXCEPTION "Cannot read model \"%s\"" (the path) for a missing, unreadable or too
// large file, the definition reader's message for a text that does not read, and "No stencil
// models found" when no name was given.
std::vector<NAMED_STENCIL_MODEL> read_stencil_model_library(const CString& folder,
                                                            const std::vector<CString>& names);

// The commands. Each reports what it did on the status line and its failures through the
// message functions; none throws.
// Use Existing Model: the current model applied to every repeat among the selected pads, in one
// undo step; the count converted, 0 when nothing, -1 after a refusal or an error.
int use_existing_model();
// Save Existing Model: the current model through the save dialog; the path written, or empty.
CString save_existing_model(const STENCIL_MODEL_SAVE_DIALOG& save_dialog);
// Load Model From File: the model chosen in the load dialog becomes the current model; the
// current model is replaced only when a new one was read (Cancel and failures keep it).
bool load_model_from_file(const STENCIL_MODEL_FOLDER_DIALOG& load_dialog);
// Convert From Library: the models chosen in the dialog applied in their order to the selection in
// one undo step; the number of polygons generated, -1 when refused or failed, 0 after Cancel.
int convert_from_library(const STENCIL_MODEL_FOLDER_DIALOG& choose_dialog);
