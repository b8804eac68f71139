#pragma once
// Our ODB++ converter: an ODB++ job (a folder, or an archive of the kinds "tgz;tar;gz;bz2;zip"
// unpacked into the work folder) written as the neutral text directory that NEUTRAL_READER and
// mapNetlistInfo read. It reads the matrix (board layers in row order, their types, polarity and
// drill spans), the step headers with their step-and-repeat tables, the features of every layer
// of every step that the top step reaches (also compressed ".Z" files), standard and user
// symbols, drill tools, components with the EDA packages, and the cadnet netlist, and writes
// Job.txt (inches), LayersSetup.txt, Tools.txt, DCodes.txt, the symbol files, one layer file per
// layer and step, feature and component files, and netlist.txt.
// The matrix's documentation rows come in as layers too, and the step profile as a board
// outline layer ("profile", its contours drawn with a zero-width line). The EDA data's feature
// links (the FID records under each NET) give the features their nets: item 0 of a neutral
// record holds the line of FeatureNets.txt (from 1) that names the net, 0 for none. A netlist
// without a units line is in its step's units. Ovals on drill layers are slots (draws of a tool
// as wide as the oval). A feature whose symbol cannot be represented (larger than the
// coordinate range) is left out with a warning naming the file, line and symbol.
//
// The job is outside data: names from the matrix, the step headers and the symbol tables that
// become paths must be plain names; a step that repeats itself, negative repeat counts, numbers
// beyond the coordinate range and symbols that include themselves are refused. Failures throw
// ODB_CONVERT_ERROR naming the file and what is wrong (archive refusals as ODB_ARCHIVE_ERROR).
// Progress and warnings go through the messages. No Qt; any thread, one call at a time.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace KRV {
class IUserMessages;
}

class ODB_CONVERT_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ODB_CONVERT_LIMITS {
    int64_t max_features = 20000000; // feature records over the whole job
    int max_step_depth = 16;         // nested step-and-repeat
    int max_symbol_depth = 8;        // user symbols inside user symbols
};

namespace Elstow {

// source: the job folder or archive; neutral: the folder to write (created); work: the
// converter's own folder (created; the archive is unpacked below it). program_folder and
// verbose are kept for the library's signature (verbose adds per-layer progress texts).
void ImportODB(const std::filesystem::path& source, const std::filesystem::path& neutral,
               const std::filesystem::path& work, KRV::IUserMessages* messages,
               const std::filesystem::path& program_folder, bool verbose,
               const ODB_CONVERT_LIMITS& limits = {});

// Reads a file of the job: the file itself, else its compressed form (name + ".Z" or ".gz").
// False when neither exists. Throws ODB_CONVERT_ERROR for a damaged compressed file or one that
// unpacks beyond max_bytes.
bool read_odb_job_file(const std::filesystem::path& file, std::string& text,
                       int64_t max_bytes = int64_t(1) << 31);

} // namespace Elstow
