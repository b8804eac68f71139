#pragma once
// The automation members served by the main frame and the document beyond the job basics: the
// cursor, zoom and selection-mode properties, the report file, saving by board layer and the
// save options, the layer view and stackup commands, the selection reports and searches, and
// the import of another job. Each checks its arguments, runs what the matching menu command
// runs and answers a value a script can test. Paths are relative to CurrentDirectory and name
// regular files only. User-interface thread only.

class CTarnApp;

void install_document_automation_members(CTarnApp& app);
