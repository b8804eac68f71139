#pragma once
// File > Export > Brantley .env File after its file dialog: the environment file in the kept
// version (2 to 4) with the Gerber number format of the export settings or of the import
// settings, as the ".env Export Options" chose; and the version question the writer asks when
// the job needs another version ("Env File Version"). User-interface thread only.

#include "platform/CString.h"

#include <cstdint>

// Writes the file; false when it was cancelled or could not be written (reported).
bool export_environment(const CString& path);
// The same in the given version (2 to 4; automation's ExportBrantleyEnv).
bool export_environment(const CString& path, int version);
// The Gerber number format the ".env Export Options" choose, packed for the writer.
uint32_t environment_export_format();
// Fills the writer's version question with the choice dialog (idempotent).
void install_env_version_chooser();
