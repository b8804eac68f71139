#pragma once
// Tools > 3DView: Loaded data (33880), Save Image To File (33898) and Sample (33881). Save Image
// To File builds the job's 3-D viewer data in a private working folder, asks for the zip file
// (".3D.zip"), packs the folder into it and removes the folder; the two errors of the data (no
// board outline, no copper) are explained. The separate 3-D viewer that Loaded data and Sample
// start is not part of this program: they say so. Enabled while the job holds elements.
// User-interface thread only.

#include "platform/CString.h"

class CommandRouter;
class QWidget;

inline constexpr unsigned k_cmd_3d_loaded_data = 33880;
inline constexpr unsigned k_cmd_3d_sample = 33881;
inline constexpr unsigned k_cmd_3d_save_image = 33898;

// Save Image To File; the path written, empty when nothing was (cancelled or failed).
CString save_3d_image(QWidget* parent);
void register_three_d_commands(CommandRouter& router);
