#pragma once
// Tools > 3DView: Loaded data (33880), Save Image To File (33898) and Sample (33881). Both data
// commands build the job's 3-D viewer data in a private working folder; Loaded data then starts
// the separate 3-D viewer (Osgood, built with this program and placed beside it) on the folder,
// Save Image To File asks for the zip file (".3D.zip"), packs the folder into it and removes the
// folder. The two errors of the data (no board outline, no copper) are explained with the offer
// to start the layer organizer (33883). Sample starts the viewer without data. Loaded data and
// Save Image are enabled while the job holds elements. User-interface thread only.

#include "platform/CString.h"

#include <functional>
#include <vector>

class CommandRouter;
class QWidget;

inline constexpr unsigned k_cmd_3d_loaded_data = 33880;
inline constexpr unsigned k_cmd_3d_sample = 33881;
inline constexpr unsigned k_cmd_3d_save_image = 33898;

// The oldest viewer version that is used without the "New Version" note.
inline constexpr const char k_3d_viewer_min_version[] = "3.9.0";

// Save Image To File; the path written, empty when nothing was (cancelled or failed).
CString save_3d_image(QWidget* parent);
// The viewer `name` in `folder` (executables carry no extension here); empty when it is not
// there. A viewer older than k_3d_viewer_min_version (or without a version) gets the "New
// Version" note; closing the note with Cancel abandons the operation (throws the user cancel),
// otherwise the old viewer is used.
CString locate_3d_viewer(const char* folder, const char* name);
// "Osgood64", then "Osgood", beside this program; when neither is there, the box "Cannot find
// the Osgood Viewer executable" says so and the result is empty.
CString find_3d_viewer();
// Loaded data (save_image false): the viewer is found, the job's 3-D data generated ("Generating
// 3D Files") and the viewer started on the folder ("Done. Starting %s"). Save image: as
// save_3d_image.
void show_in_3d_viewer(bool save_image);
// Removes the data folders that Loaded data handed to the viewer (which reads its folder as it
// starts). Loaded data calls it before it makes the next folder, the program at shut-down.
void remove_3d_viewer_folders();
// Removes the data folders that runs which have ended (a crash, a kill) left behind; folders of
// a program still running stay. Run at start-up; the number removed.
int sweep_abandoned_3d_viewer_folders();
// Sample: the viewer started without data ("Starting %s").
void show_3d_sample();

// Starts the viewer with its arguments, without waiting; true when it started. Tests replace it
// so that no window stays open.
using VIEWER_STARTER =
    std::function<bool(const CString& program, const std::vector<CString>& args)>;
VIEWER_STARTER& three_d_viewer_starter();

void register_three_d_commands(CommandRouter& router);
