#pragma once
// The legacy ODB++ road: the job converted into Gerber files that the ordinary Gerber import
// reads. The job goes through our converter into the neutral directory first (one reading of
// ODB++), and each layer of that directory is written as an RS-274X file (inches, 4.6 digits)
// named by its sequence ("L<n>.gbr"; names from the job never become paths). What plain Gerber
// does not say travels in G04 comment records that read_converted_comment interprets:
//   ":---KRV:S"                   the region rings read since the last S record are grouped
//                                 into outlines with their holes and become polygons;
//   ":---KRV:T,x, y, w, h, f, a, m, text"  a text: position and character size in file digits,
//                                 the width factor, the angle (degrees), the mirror flag and the
//                                 text in Base64; drawn with the current D code;
//   ":---KRV:XFM_PUSH mx, my, a, ox, oy"  a placement: the current import transform is pushed
//                                 and the placement (mirror flags, angle, offset in file digits)
//                                 is put in front of it;
//   ":---KRV:X"                   the last placement is popped.
// Nested repeats the Gerber step-and-repeat cannot hold are written as placed copies; user
// symbols as placements of their features. The job's netlist becomes an IPC-D-356 file (our
// netlist writer), its components one "components.dat". No Qt; user-interface thread only.

#include <filesystem>
#include <string>
#include <vector>

namespace KRV {
class IUserMessages;
}

// One file the conversion wrote.
struct CONVERTED_FILE {
    std::string file;       // plain name inside the output folder
    std::string layer_name; // the job's layer name ("" for the netlist and components)
    std::string layer_type; // the program's layer-type abbreviation, "NET" for the netlist
};

// Writes the Gerber files of the neutral directory's layers (in LayersSetup.txt order, layers
// that draw nothing left out), "netlist.ipc" when the directory has a netlist and
// "components.dat" when it has components, into `output` (created). The files' D codes are
// numbered from first_dcode up, each number defined by one file only, so that reading the
// files into a job whose D codes lie below first_dcode changes none of them. Faults in the
// neutral files throw NEUTRAL_SYNTAX_ERROR naming the file and the line.
std::vector<CONVERTED_FILE> write_converted_gerber_files(const std::filesystem::path& neutral,
                                                         const std::filesystem::path& output,
                                                         KRV::IUserMessages* messages,
                                                         int first_dcode = 10);

// The Gerber reader's comment hook while converted files are read: false (after error 14 is
// shown with the record) for a record it does not know, a text it cannot place or a pop without
// a placement. Comments that are not records are left alone (true).
bool read_converted_comment(const std::string& text);
// Drops the placements left from an earlier file; called before each converted file is read.
void reset_converted_comments();
