#pragma once
// File > Import > Directory... (Ctrl+F4) and Zip...: a folder or a zip archive chosen in the
// program's file dialog is imported into the job, every Gerber and NC file on its own layer,
// through the same dispatcher as the command line, File > Open and a drop (CTarnDoc::ImportFiles).
// The dialogs start in the remembered import folder (app/remembered_folders.h) and record the
// folder they end in there. The current directory changes only while File > Import > File Path
// Options > Current Directory Is Set On Import is on: it becomes the imported folder (or the
// zip file's folder).
// User-interface thread only.

#include <functional>

class CommandRouter;
class CTarnDoc;
class QWidget;

// Registers both commands with the router's Document target; `document` and `parent` give the
// current document and the dialogs' parent when a command runs.
void register_import_commands(CommandRouter& router, std::function<CTarnDoc*()> document,
                              std::function<QWidget*()> parent);
