#pragma once
// The layer files of the ODB++ neutral text directory and the names they hold. A layer file
// lists feature files and component files (one name a line) and places nested layer files with
// step-and-repeat ("<file> SAR_OFFSET <unused> nx ny stepx stepy originx originy offsetx offsety
// angle mirror"). Names come from outside data: a name that is absolute, holds a separator or a
// ".." part, or names something other than a regular file inside the directory is refused, and
// a nested layer file that includes itself (directly or through others) or nests too deep is
// refused, each as NEUTRAL_SYNTAX_ERROR naming the file and the line.

#include "geometry/TWO_D_TRANSFORMATION.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

class NEUTRAL_SYNTAX_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number item of the neutral files: an optional leading 'X' or 'Y', then the longest leading
// real (0 when there is none or it is not finite).
double neutral_real_item(const std::string& item);

// The full path of a file named inside the neutral directory, or an empty path (with the reason
// in `why`) when the name is not a plain file name of that directory.
std::filesystem::path neutral_child_path(const std::filesystem::path& directory,
                                         const std::string& name, std::string* why = nullptr);

// The whole text of a file of the neutral directory (empty when it cannot be read).
std::string read_neutral_file(const std::filesystem::path& file);

// A definition file (Job.txt, LayersSetup.txt, Tools.txt, ...) of the directory. A missing one
// reads as empty unless `required`, when it is an error naming the file; a name that is not a
// regular file is a NEUTRAL_SYNTAX_ERROR.
std::string neutral_definition_text(const std::filesystem::path& directory, const char* name,
                                    bool required);

// What a layer file leads to, in file order.
struct NEUTRAL_LAYER_VISITOR {
    // A feature file or a component file (name containing ".comp."), with the transform that
    // maps its coordinates into the job.
    std::function<void(const std::filesystem::path& file, const TWO_D_TRANSFORMATION& transform,
                       bool component)>
        file;
    // A step-and-repeat block opens (nx or ny above 1; the step in database units after the
    // transform) and closes around the nested file's contents.
    std::function<void(int nx, int ny, lPOINT step)> repeat_begin;
    std::function<void()> repeat_end;
    // Polled between records (user abort).
    std::function<void()> poll;
};

struct NEUTRAL_LAYER_LIMITS {
    int max_depth = 32;          // nested layer files
    int64_t max_placements = 1000000; // file placements over the whole walk
};

// Walks the layer file `name` of the directory; `scale` is database units per file unit. A
// missing layer file is skipped. The transform starts as the identity.
void walk_neutral_layer_file(const std::filesystem::path& directory, const std::string& name,
                             double scale, const NEUTRAL_LAYER_VISITOR& visitor,
                             const NEUTRAL_LAYER_LIMITS& limits = {});
