#pragma once
// What stands in a Gerber file before its first data block: RS-274X comments, layer name and
// image polarity, or the X2 file attributes; the format and unit parameters; the optional user
// header file "GBX_HDR.ADD" of the settings folder; then the aperture section. Also the X2 file
// function of a layer and the Gerber job file (".gbrjob") of an X2 export.

#include "export/EXPORT_LAYER.h"

#include <string>
#include <vector>

// "%FS..*%" and "%MO..*%" from g_coord_writer's format.
void write_format_parameters();
// The X2 file function value of a layer ("Copper,L1,Top"); empty when the layer's type has
// none or what the value would state is not known (a copper layer whose place in the stack is
// not known, holes of unknown plating, spans of a job without copper). `all` are the job's
// layers: copper indexes count the copper layers of the board's stack (COPPER_STACK), top L1,
// bottom Ln.
std::string file_function_text(const EXPORT_LAYER& layer, const std::vector<EXPORT_LAYER>& all);
// The X2 file polarity of a file of the one layer: negative when the layer is, or when it is a
// soldermask holding pads (its image is the openings). The file and the job file both say it.
bool x2_file_negative(const EXPORT_LAYER& layer);
// The header of a file holding `layers` (ascending) in the run's kind, then its apertures.
// The vendor every X2 file and the job file of an export name, and the whole
// "TF.GenerationSoftware" attribute (vendor, application, version) of Gerber and drill files.
inline constexpr const char k_x2_vendor[] = "Korvath";
std::string x2_generation_software();

void write_gerber_header(const std::vector<EXPORT_LAYER>& layers,
                         const std::vector<EXPORT_LAYER>& all);
// Two comment lines through `format` (one "%s"): "Output by <program> V<version>  Korvath" and
// the local time ("Mon Dec 14 23:31:14 2026").
void write_output_comment_header(const char* format);
// Copies a user header file ("GBX_HDR.ADD", "MDA_HDR.ADD") of the settings folder, when there is
// one (printable and white-space characters), and says so on the status line.
void copy_user_header_file(const char* name);

struct GBRJOB_FILE {
    std::string path; // as written beside the job file
    std::string file_function;
    bool negative = false;
};
// The JSON text of a Gerber job file listing the files; the board size in millimetres and, when
// known (above 0), the number of copper layers.
std::string gbrjob_text(const std::vector<GBRJOB_FILE>& files, double width_mm, double height_mm,
                        int copper_layers = 0);
// Writes it atomically; false (error 25 reported) when it cannot be written.
bool write_gbrjob(const char* path, const std::vector<GBRJOB_FILE>& files,
                  const std::vector<int>& layers, const std::vector<int>& profile_layers,
                  int copper_layers = 0);
