#pragma once
// The model rows of Special Modules > Stencil Apertures: Use Existing Model (33525), Save
// Existing Model... (33831), Load Model From File... (33833) and Convert From Library...
// (33834), with the three model-file dialogs ("*.stmod") that the stencil model commands call
// as their save, load and choose services. User-interface thread only.

#include "app/CommandRouter.h"
#include "platform/CString.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_stencil_use_model = 33525;
inline constexpr unsigned k_cmd_stencil_save_model = 33831;
inline constexpr unsigned k_cmd_stencil_load_model = 33833;
inline constexpr unsigned k_cmd_stencil_convert_library = 33834;

// Registers the four rows and installs the model-file services and the profile key of the
// models folder.
void register_stencil_model_commands(CommandRouter& router,
                                     const std::function<QWidget*()>& parent);

// The services on the program's file dialog, starting in `folder`: the path written (after the
// text was written through a temporary file), the path and the text separated by TAB, or the
// folder and the chosen names without extension separated by TAB; empty after Cancel or a file
// that could not be written or read (with its message).
CString save_stencil_model_dialog(QWidget* parent, const CString& text, const CString& folder);
CString load_stencil_model_dialog(QWidget* parent, const CString& folder);
CString choose_stencil_models_dialog(QWidget* parent, const CString& folder);
