/*
 * Turns an ODB++ job, given as a folder or an archive, into a directory of neutral text files.
 * ImportODB finds the job root and hands it to Converter, which reads the matrix and the step
 * headers, picks the top step and writes one file tree per layer. D codes, tools, symbol files and
 * net numbers are handed out while features are converted, so their tables are written after the
 * layers. Lengths are brought to inches on the way in, except in component, package and netlist
 * text, which keeps its own units. Faults in the job's structure are thrown as ODB_CONVERT_ERROR
 * and end the conversion.
 */
#include "importers/odb/odb_converter.h"

#include "foundation/IUserMessages.h"
#include "foundation/StringUtil.h"
#include "foundation/c_number.h"
#include "importers/odb/odb_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double k_pi = 3.14159265358979323846;
// Beyond this many inches a coordinate leaves the database.
constexpr double k_max_inches = 9000.0;

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string trim(const std::string& s) {
    return trim_std_string(s);
}
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start)
            out.emplace_back(line, start, i - start);
    }
    return out;
}
// Empty lines are kept, so that a caller counting the results gets the line numbers of the file.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(trim(line));
    return out;
}
// A number in the neutral files: "%.10g" in the C locale.
std::string num(double v) {
    // Tiny values are written as 0, which hides rounding residue such as the 6e-17 that cos(90
    // degrees) yields and also avoids "-0".
    return c_real_g(std::fabs(v) < 5e-11 ? 0.0 : v, 10).str();
}

[[noreturn]] void fail(const std::string& text) {
    throw ODB_CONVERT_ERROR(text);
}

// A name of the job that becomes part of a path: no separators, no "." or "..", no NUL.
void check_name(const std::string& name, const char* what, const std::string& where) {
    // The colon is refused along with the separators. Callers pass names through here before using
    // them in a path below steps or symbols.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\:") != std::string::npos || name.find('\0') != std::string::npos)
        fail("ODB++ " + std::string(what) + " name '" + name + "' in " + where +
             " is not a plain name");
}

// Reads the leading number of the string; text after it is not looked at, so "12abc" gives 12. An
// empty string or an infinite value throws with the place named in `where`.
double number(const std::string& s, const std::string& where) {
    const char* end = nullptr;
    const double v = c_strtod(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(v))
        fail("ODB++ " + where + ": '" + s + "' is not a number");
    return v;
}

// ---- structured text (matrix, step headers, tools) ----

struct BLOCK {
    // Block names and keys are stored in upper case, so lookups use upper-case literals; values
    // keep their case and callers fold them where needed.
    std::string name;
    std::map<std::string, std::string> values;
};
struct STRUCTURED {
    std::map<std::string, std::string> values;
    std::vector<BLOCK> blocks;
};

// Reads "NAME {", "KEY = value" and "}" lines. Pairs inside a block go to that block and pairs
// outside go to the top-level map; a repeated key keeps its last value, and a line without "=" is
// passed over. "Layer {" followed by "Name = TOP" gives a block LAYER with NAME mapped to "TOP".
STRUCTURED parse_structured(const std::string& text) {
    STRUCTURED out;
    // Points into out.blocks, whose elements may move when the vector grows; that is why it is set
    // again after every push_back.
    BLOCK* open = nullptr;
    for (const std::string& line : lines_of(text)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.back() == '{') {
            out.blocks.push_back(BLOCK{upper(trim(line.substr(0, line.size() - 1))), {}});
            open = &out.blocks.back();
            continue;
        }
        if (line == "}") {
            open = nullptr;
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = upper(trim(line.substr(0, eq)));
        const std::string value = trim(line.substr(eq + 1));
        (open ? open->values : out.values)[key] = value;
    }
    return out;
}

// The fallback serves a missing key only. A key with nothing after the "=" gives the empty string,
// which number() then refuses.
std::string value_of(const std::map<std::string, std::string>& m, const char* key,
                     const std::string& fallback = {}) {
    const auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}

// ---- the job ----

struct LAYER {
    // The row ends up in the names of the layer's neutral files and in LayersSetup.txt.
    int row = 0;
    std::string name; // as in the matrix, lower-cased
    std::string type; // matrix TYPE
    bool negative = false;
    // Empty when the matrix gives no span; the span is then left out of LayersSetup.txt.
    std::string start, end; // drill span
};

// One STEP-REPEAT block of a step header: nx by ny copies of `step`, dx and dy apart. The child's
// datum lands on (x, y) for the first copy.
struct REPEAT {
    std::string step;
    double x = 0, y = 0, dx = 0, dy = 0; // inches
    int nx = 1, ny = 1;
    double angle = 0; // clockwise degrees
    bool mirror = false;
};

struct STEP {
    std::string name;
    // The point of this step that a parent's repeat places; it is subtracted before the turn, so
    // the step turns about it.
    double datum_x = 0, datum_y = 0; // inches
    std::vector<REPEAT> repeats;
};

// A symbol as the neutral directory names it.
struct DCODE_KEY {
    std::string symbol; // standard symbol text or "user:<name>"
    // Part of the key because "r10" means 10 mils in one file and 10 microns in another. It stays
    // false for user symbols.
    bool metric = false;
    double angle = 0; // counter-clockwise, neutral
    bool mirror = false;
    bool operator<(const DCODE_KEY& o) const {
        return std::tie(symbol, metric, angle, mirror) <
               std::tie(o.symbol, o.metric, o.angle, o.mirror);
    }
};

struct TOOL_KEY {
    // The rounding makes diameters that differ by computing noise alone compare equal, so they
    // share one tool number.
    double diameter; // inches, rounded to 1e-6
    std::string type;
    bool operator<(const TOOL_KEY& o) const {
        return std::tie(diameter, type) < std::tie(o.diameter, o.type);
    }
};

struct DRILL_TOOL {
    double finish = 0, drill = 0; // inches
    std::string type;             // "Plated", "Non-plated", "Via"
};

// Holds the state of one conversion. The lists and number tables grow as files are read and are
// not reset, so an object serves a single run().
class Converter {
public:
    Converter(const fs::path& job, const fs::path& out, KRV::IUserMessages* messages, bool verbose,
              const ODB_CONVERT_LIMITS& limits)
        : job_(job), out_(out), messages_(messages), verbose_(verbose), limits_(limits) {}

    // The order matters: the matrix names the steps, the headers of all steps are needed to find
    // the top one, and layers must be converted before the tables that describe what they used.
    void run() {
        read_matrix();
        for (auto& [name, step] : steps_)
            read_step_header(step);
        root_ = top_step();
        progress("Converting step %s", root_.c_str());
        write_text("Job.txt", "Units=inches\n");
        std::string setup;
        for (const LAYER& l : layers_) {
            std::string name = l.name;
            // A drill span follows the name after tabs. A positive drill layer "drill" in row 5
            // from "top" to "bottom" gives "L5,P,DRI,On,FFFFFF,drill", a tab, "top", a tab and
            // "bottom".
            if (upper(l.type) == "DRILL" && !l.start.empty() && !l.end.empty())
                name += "\t" + l.start + "\t" + l.end;
            setup += "L" + std::to_string(l.row) + "," + (l.negative ? "N" : "P") + "," +
                     neutral_type(l) + ",On,FFFFFF," + name + "\n";
        }
        write_text("LayersSetup.txt", setup);
        for (const LAYER& l : layers_) {
            progress("Converting layer %s", l.name.c_str());
            std::vector<std::string> path;
            write_layer_file(l, root_, "Layer" + std::to_string(l.row) + ".txt", path);
        }
        // Must follow the layer loop, which fills the D code, tool and symbol tables.
        write_definitions();
        write_netlist();
        // Line k of FeatureNets.txt is net k, the number that leads the feature records; 0 there
        // means no net.
        std::string names;
        for (const std::string& n : net_names_)
            names += n + "\n";
        write_text("FeatureNets.txt", names);
    }

private:
    fs::path job_, out_;
    KRV::IUserMessages* messages_;
    bool verbose_;
    ODB_CONVERT_LIMITS limits_;
    std::vector<LAYER> layers_;
    std::map<std::string, STEP> steps_;
    // Step names by matrix column. The position in this list is the step number used in file
    // names.
    std::vector<std::string> step_order_;
    std::string root_;
    std::map<DCODE_KEY, int> dcodes_;
    std::map<std::string, std::string> user_symbol_files_; // ODB symbol name -> neutral file
    // Symbols whose feature files are being converted right now, so that one reached again through
    // its own contents is detected.
    std::set<std::string> symbols_in_progress_;
    std::map<TOOL_KEY, int> tools_;
    // Nested file name to step. A step placed several times gets one file for each layer, which
    // its repeat lines share.
    std::map<std::string, std::string> written_; // layer files already written
    // Counted over the whole job, user symbols included, against max_features.
    int64_t features_ = 0;
    std::set<std::string> warned_;
    // The EDA data's feature links: "<step>/<layer>" to feature index to net (from 1).
    std::map<std::string, std::map<int, int>> feature_nets_;
    std::vector<std::string> net_names_; // net k is net_names_[k - 1]
    std::map<std::string, int> net_numbers_;
    // Steps whose EDA data has been tried, so a missing file is not looked for again.
    std::set<std::string> eda_read_;

    // Reads the step's EDA data on first use. The returned pointer goes to a map element, which
    // stays in place when links of other steps are added later; null means the layer has no links.
    const std::map<int, int>* nets_of(const std::string& step, const std::string& layer) {
        if (eda_read_.insert(step).second)
            read_feature_links(step);
        const auto it = feature_nets_.find(step + "/" + layer);
        return it == feature_nets_.end() ? nullptr : &it->second;
    }

    // The net records of a step's EDA data: each FID record under a NET links a feature of a
    // layer of the LYR list to that net.
    void read_feature_links(const std::string& step) {
        const std::string eda = read_job(fs::path("steps") / step / "eda" / "data", false);
        std::vector<std::string> layers;
        int net = 0;
        for (const std::string& line : lines_of(eda)) {
            const std::vector<std::string> w = words(line);
            if (w.empty() || w[0][0] == '#')
                continue;
            // The names are in list order, and the layer number of a FID record is an index into
            // this list, from 0.
            if (w[0] == "LYR") {
                layers.assign(w.begin() + 1, w.end());
                for (std::string& l : layers)
                    l = lower(l);
            } else if (w[0] == "NET") {
                std::string name = w.size() > 1 ? w[1] : std::string();
                // Attributes follow the name after a semicolon: "GND;0=1" becomes "GND".
                if (const size_t semi = name.find(';'); semi != std::string::npos)
                    name.erase(semi);
                // Numbers are shared by all steps, so a net name met again in another step keeps
                // the number it had.
                const auto [it, added] = net_numbers_.emplace(name, int(net_names_.size()) + 1);
                if (added)
                    net_names_.push_back(name);
                net = it->second;
            } else if (w[0] == "PKG") {
                // FID records below a package do not belong to the net before it; 0 makes the
                // branch below pass over them.
                net = 0;
            } else if (w[0] == "FID" && w.size() >= 4 && net > 0) {
                const int layer = std::atoi(w[2].c_str()), f = std::atoi(w[3].c_str());
                // With "LYR top inner bottom" and net 3 current, "FID C 2 17" links feature 17 of
                // layer bottom to net 3. A layer number outside the list is ignored, and emplace
                // keeps the first net when a feature is linked twice.
                if (layer >= 0 && size_t(layer) < layers.size() && f >= 0)
                    feature_nets_[step + "/" + layers[size_t(layer)]].emplace(f, net);
            }
        }
    }

    void progress(const char* format, const char* text) {
        if (messages_ && verbose_)
            messages_->Progress(format, text);
    }
    // Each key is reported once in a conversion, so a symptom that recurs on thousands of features
    // gives a single message.
    void warn(const std::string& key, const std::string& detail) {
        if (messages_ && warned_.insert(key).second)
            messages_->Warning(true, key.c_str(), "%s", detail.c_str());
    }

    void write_text(const std::string& name, const std::string& text) {
        std::ofstream out(out_ / name, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            fail("Can't write '" + (out_ / name).string() + "'");
    }

    // A missing file throws when required and otherwise reads as empty. Callers with optional
    // files therefore treat a missing and an empty file alike.
    std::string read_job(const fs::path& relative, bool required) {
        std::string text;
        if (!Elstow::read_odb_job_file(job_ / relative, text)) {
            if (required)
                fail("The ODB++ job has no file '" + relative.generic_string() + "'");
            return {};
        }
        return text;
    }

    // Fills steps_, step_order_ and layers_. Names are lower-cased here, and so are the names in
    // repeats, spans and EDA layer lists, which lets them be compared directly.
    void read_matrix() {
        const STRUCTURED m = parse_structured(read_job("matrix/matrix", true));
        std::vector<std::pair<int, std::string>> steps;
        for (const BLOCK& b : m.blocks) {
            if (b.name == "STEP") {
                const std::string name = lower(value_of(b.values, "NAME"));
                check_name(name, "step", "matrix/matrix");
                steps.emplace_back(std::atoi(value_of(b.values, "COL", "0").c_str()), name);
                steps_[name].name = name;
            } else if (b.name == "LAYER") {
                // Board layers and the documentation (MISC) rows alike: a drawing layer, its
                // edge cuts or its fabrication notes, is data the user wants to see.
                LAYER l;
                l.row = std::atoi(value_of(b.values, "ROW", "0").c_str());
                l.name = lower(value_of(b.values, "NAME"));
                check_name(l.name, "layer", "matrix/matrix");
                l.type = upper(value_of(b.values, "TYPE"));
                l.negative = upper(value_of(b.values, "POLARITY")) == "NEGATIVE";
                l.start = lower(value_of(b.values, "START_NAME"));
                l.end = lower(value_of(b.values, "END_NAME"));
                // The row becomes part of file names and the profile takes the last row plus one;
                // a ROW that is missing or not a number reads as 0 and is refused here.
                if (l.row < 1 || l.row > 100000)
                    fail("ODB++ matrix/matrix: layer '" + l.name + "' has the row " +
                         std::to_string(l.row));
                layers_.push_back(l);
            }
        }
        // Sorts by column and, for equal columns, by name.
        std::sort(steps.begin(), steps.end());
        for (const auto& s : steps)
            step_order_.push_back(s.second);
        std::sort(layers_.begin(), layers_.end(),
                  [](const LAYER& a, const LAYER& b) { return a.row < b.row; });
        // The step profile (the board outline) as a layer of its own after the matrix rows.
        LAYER profile;
        // With matrix rows 1 to 8 the profile gets row 9; with no layer rows at all it gets row 1.
        profile.row = (layers_.empty() ? 0 : layers_.back().row) + 1;
        profile.name = "profile";
        profile.type = "PROFILE";
        layers_.push_back(profile);
        if (steps_.empty())
            fail("The ODB++ matrix names no step");
        if (layers_.empty())
            fail("The ODB++ matrix names no board layer");
    }

    // A missing header is no fault: the step then has its datum at 0,0 and no repeats.
    void read_step_header(STEP& step) {
        const std::string where = "steps/" + step.name + "/stephdr";
        const STRUCTURED h = parse_structured(read_job(fs::path("steps") / step.name / "stephdr",
                                                       false));
        // Factor from the header's unit to inches; a header that states no unit is read as inches.
        const double unit = upper(value_of(h.values, "UNITS", "INCH")) == "MM" ? 1 / 25.4 : 1.0;
        step.datum_x = number(value_of(h.values, "X_DATUM", "0"), where) * unit;
        step.datum_y = number(value_of(h.values, "Y_DATUM", "0"), where) * unit;
        for (const BLOCK& b : h.blocks) {
            if (b.name != "STEP-REPEAT")
                continue;
            REPEAT r;
            r.step = lower(value_of(b.values, "NAME"));
            check_name(r.step, "step", where);
            r.x = number(value_of(b.values, "X", "0"), where) * unit;
            r.y = number(value_of(b.values, "Y", "0"), where) * unit;
            r.dx = number(value_of(b.values, "DX", "0"), where) * unit;
            r.dy = number(value_of(b.values, "DY", "0"), where) * unit;
            const double nx = number(value_of(b.values, "NX", "1"), where);
            const double ny = number(value_of(b.values, "NY", "1"), where);
            // The range is tested on the doubles because converting an out-of-range double to int
            // is undefined. A fraction is cut off below, so 2.7 becomes 2.
            if (nx < 0 || ny < 0 || nx > 100000 || ny > 100000)
                fail("ODB++ step '" + step.name + "' repeats step '" + r.step +
                     "' with the counts " + num(nx) + " by " + num(ny));
            r.nx = int(nx);
            r.ny = int(ny);
            r.angle = number(value_of(b.values, "ANGLE", "0"), where);
            r.mirror = upper(value_of(b.values, "MIRROR", "NO")) == "YES";
            for (double v : {r.x, r.y, r.dx, r.dy})
                if (std::fabs(v) > k_max_inches)
                    fail("ODB++ " + where + ": a repeat of step '" + r.step +
                         "' lies beyond the coordinate range");
            // After this check steps_.at() finds the step of every stored repeat. All matrix steps
            // are already in steps_ when the first header is read.
            if (!steps_.count(r.step))
                fail("ODB++ step '" + step.name + "' repeats step '" + r.step +
                     "', which the matrix does not name");
            // A repeat with a zero count places nothing, so it neither writes a nested file nor
            // marks the step as repeated.
            if (r.nx > 0 && r.ny > 0)
                step.repeats.push_back(r);
        }
    }

    // The step no other step repeats (the first in matrix order when there are several).
    std::string top_step() {
        // When a panel repeats an array and the array repeats a board, array and board are in the
        // set and the panel is returned. A job whose steps all appear in the set has no top and
        // fails.
        std::set<std::string> repeated;
        for (const auto& [name, step] : steps_)
            for (const REPEAT& r : step.repeats)
                repeated.insert(r.step);
        for (const std::string& name : step_order_)
            if (!repeated.count(name))
                return name;
        fail("Every ODB++ step is repeated by another: the steps repeat themselves");
    }

    // Maps the matrix TYPE, already in upper case, to the type code in LayersSetup.txt. A
    // component layer counts as the lower side when its name contains "bot"; a type not listed
    // becomes OTH.
    static std::string neutral_type(const LAYER& l) {
        const std::string& t = l.type;
        if (t == "SIGNAL" || t == "MIXED" || t == "POWER_GROUND")
            return "SIG";
        if (t == "SOLDER_MASK")
            return "MSU";
        if (t == "SILK_SCREEN")
            return "SKU";
        if (t == "SOLDER_PASTE")
            return "SPU";
        if (t == "DRILL")
            return "DRI";
        if (t == "ROUT")
            return "ROU";
        if (t == "COMPONENT")
            return l.name.find("bot") != std::string::npos ? "CML" : "CMU";
        if (t == "PROFILE")
            return "BOL";
        return "OTH";
    }

    // ---- layer files ----

    void write_layer_file(const LAYER& l, const std::string& step_name, const std::string& file,
                          std::vector<std::string>& path) {
        if (std::find(path.begin(), path.end(), step_name) != path.end())
            fail("ODB++ step '" + step_name + "' repeats itself");
        if (int(path.size()) >= limits_.max_step_depth)
            fail("ODB++ step '" + step_name + "' is nested too deep");
        // The steps from the top one down to the current one. The pop at the end takes this step
        // off again, so only nesting counts towards max_step_depth and repeats side by side do
        // not.
        path.push_back(step_name);
        const STEP& step = steps_.at(step_name);
        std::string text;
        // Row 3 and step number 0 give the base "L3s0", so the features go to "L3s0.f.txt". Row
        // and step number together keep the data files of different layers and steps apart.
        const std::string base = "L" + std::to_string(l.row) + "s" + std::to_string(step_index(step_name));
        const fs::path folder = fs::path("steps") / step_name / "layers" / l.name;
        if (l.type == "COMPONENT") {
            // Component text is copied as it stands. The ".comp." in the file name is what marks
            // it as a component file for the reader of the layer file, and the step's package
            // records go beside it as ".eda.txt".
            std::string components = read_job(folder / "components", false);
            if (!components.empty()) {
                write_text(base + ".comp.txt", components);
                write_text(base + ".eda.txt", packages_of(step_name));
                text += base + ".comp.txt\n";
            }
        } else {
            // The profile lies in the step's own folder and is first rewritten as ordinary feature
            // records, so that it can go through the same conversion as other layers.
            std::string features = l.type == "PROFILE"
                                       ? profile_features(fs::path("steps") / step_name / "profile")
                                       : read_job(folder / "features", false);
            if (!features.empty()) {
                const std::string converted =
                    convert_features(features, (folder / "features").generic_string(),
                                     upper(l.type) == "DRILL" || upper(l.type) == "ROUT",
                                     read_tools(folder), 0, nets_of(step_name, l.name));
                // A file that yields no records is neither written nor listed.
                if (!converted.empty()) {
                    write_text(base + ".f.txt", converted);
                    text += base + ".f.txt\n";
                }
            }
        }
        for (const REPEAT& r : step.repeats) {
            const std::string nested = "L" + std::to_string(l.row) + "s" +
                                       std::to_string(step_index(r.step)) + ".txt";
            if (!written_.count(nested)) {
                // The mark is set before the nested call, and the same name is not written again
                // for a later repeat.
                written_[nested] = r.step;
                write_layer_file(l, r.step, nested, path);
            }
            // Child datum, then landing point: these are the origin and the offset of the
            // SAR_OFFSET line. A clockwise 90 is written as 270, and the outer fmod turns the 360
            // that an angle of 0 gives back into 0.
            const STEP& child = steps_.at(r.step);
            // The neutral rotation turns counter-clockwise; ODB++ turns clockwise.
            text += nested + " SAR_OFFSET 0 " + std::to_string(r.nx) + " " +
                    std::to_string(r.ny) + " " + num(r.dx) + " " + num(r.dy) + " " +
                    num(child.datum_x) + " " + num(child.datum_y) + " " + num(r.x) + " " +
                    num(r.y) + " " + num(std::fmod(360.0 - r.angle, 360.0)) + " " +
                    (r.mirror ? "X" : "N") + "\n";
        }
        path.pop_back();
        write_text(file, text);
    }

    // A step's profile (a surface) as the lines and arcs of its contours, drawn with a
    // zero-width round symbol.
    std::string profile_features(const fs::path& file) {
        // The result is still ODB++ feature text, input for convert_features. This first line
        // defines symbol 0, which every line and arc below refers to.
        std::string out = "$0 r0\n";
        // The pen: the end of the last segment, from which the next one starts.
        double x = 0, y = 0;
        for (const std::string& line : lines_of(read_job(file, false))) {
            const std::vector<std::string> w = words(line);
            if (w.empty())
                continue;
            if (w[0] == "UNITS" || line.rfind("UNITS", 0) == 0 || w[0] == "U") {
                // Unit lines are passed on because the coordinates below keep the units of the
                // profile file; convert_features does the scaling.
                out += line + "\n";
            } else if (w[0] == "OB" && w.size() >= 3) {
                x = c_atof(w[1].c_str());
                y = c_atof(w[2].c_str());
            } else if (w[0] == "OS" && w.size() >= 3) {
                // After "OB 0 0 I", the line "OS 2 0" gives "L 0 0 2 0 0 P 0": start, end, symbol
                // 0, positive polarity, D code 0.
                out += "L " + num(x) + " " + num(y) + " " + w[1] + " " + w[2] + " 0 P 0\n";
                x = c_atof(w[1].c_str());
                y = c_atof(w[2].c_str());
            } else if (w[0] == "OC" && w.size() >= 6) {
                // An arc record takes its end before its centre, the same order as in the OC
                // record; the last field is the clockwise flag.
                out += "A " + num(x) + " " + num(y) + " " + w[1] + " " + w[2] + " " + w[3] + " " +
                       w[4] + " 0 P 0 " + w[5] + "\n";
                x = c_atof(w[1].c_str());
                y = c_atof(w[2].c_str());
            }
        }
        // Nothing was added to the symbol line, so the layer gets no feature file.
        return out == "$0 r0\n" ? std::string() : out;
    }

    // An unknown name would give the size of the list. Callers pass the top step or a step checked
    // against the matrix.
    int step_index(const std::string& name) const {
        return int(std::find(step_order_.begin(), step_order_.end(), name) - step_order_.begin());
    }

    // The package records of a step's EDA data, from its UNITS line and first PKG record on.
    std::string packages_of(const std::string& step) {
        const std::string eda = read_job(fs::path("steps") / step / "eda" / "data", false);
        std::string out, units;
        bool in_packages = false;
        for (const std::string& line : lines_of(eda)) {
            if (line.rfind("UNITS", 0) == 0 || line.rfind("U ", 0) == 0) {
                // The short form "U MM" is rewritten as "UNITS=MM", so the output has one form of
                // unit line.
                units = line.rfind("U ", 0) == 0 ? "UNITS=" + trim(line.substr(2)) : line;
                continue;
            }
            if (line.rfind("PKG", 0) == 0)
                in_packages = true;
            if (in_packages)
                out += line + "\n";
        }
        // The unit line comes first, INCH when the data states none, because it was taken out of
        // the records above.
        return (units.empty() ? std::string("UNITS=INCH") : units) + "\n" + out;
    }

    // A missing tools file gives an empty list, and tool_for then finds no plating type.
    std::vector<DRILL_TOOL> read_tools(const fs::path& folder) {
        std::vector<DRILL_TOOL> out;
        const STRUCTURED t = parse_structured(read_job(folder / "tools", false));
        // Tool sizes are in thousandths: mils, or microns when the file says MM. 300 microns
        // become 300 * 0.001 / 25.4 = 0.0118 inch.
        const double unit = upper(value_of(t.values, "UNITS", "INCH")) == "MM" ? 0.001 / 25.4
                                                                               : 0.001;
        const std::string where = (folder / "tools").generic_string();
        for (const BLOCK& b : t.blocks) {
            if (b.name != "TOOLS")
                continue;
            DRILL_TOOL d;
            d.finish = number(value_of(b.values, "FINISH_SIZE", "0"), where) * unit;
            d.drill = number(value_of(b.values, "DRILL_SIZE", "0"), where) * unit;
            const std::string type = upper(value_of(b.values, "TYPE"));
            // A missing or unknown type counts as plated.
            d.type = type == "NON_PLATED" ? "Non-plated" : type == "VIA" ? "Via" : "Plated";
            out.push_back(d);
        }
        return out;
    }

    int tool_for(double diameter, const std::vector<DRILL_TOOL>& tools) {
        std::string type = "?";
        for (const DRILL_TOOL& t : tools)
            if (std::fabs(t.finish - diameter) <= 1e-5 + diameter * 0.005 ||
                std::fabs(t.drill - diameter) <= 1e-5 + diameter * 0.005) {
                type = t.type;
                break;
            }
        // The key holds the type too, so equal diameters with different plating get different
        // tools.
        const TOOL_KEY key{std::round(diameter * 1e6) / 1e6, type};
        const auto found = tools_.find(key);
        if (found != tools_.end())
            return found->second;
        // Tool numbers start at 1 and run across all layers of the job.
        const int n = int(tools_.size()) + 1;
        if (n > 255)
            fail("The ODB++ job uses more than 255 drill tools");
        tools_[key] = n;
        return n;
    }

    // ---- features ----

    struct SYMBOL_REF {
        // The name as the symbol table gives it, before any decision whether it is standard or a
        // user symbol.
        std::string name;
        bool metric = false; // sizes in microns, else mils
    };

    // Turns a feature file into neutral records. symbol_depth > 0 for a user symbol's own file.
    // nets: the feature links of the EDA data for this file (feature index to net number), or
    // null.
    std::string convert_features(const std::string& text, const std::string& where, bool drill,
                                 const std::vector<DRILL_TOOL>& tools, int symbol_depth,
                                 const std::map<int, int>* nets = nullptr) {
        // Inches hold until a unit line says otherwise; the setting affects the lines after it.
        bool metric = false;
        // Starts at -1 so that the first record counted gets index 0, as in the EDA links.
        int feature = -1;        // the index of the current feature record in the file
        std::string lead = "0,"; // item 0 of the current record: its net
        // The net of the surface record, kept until flush_surface writes its polygons.
        std::string surface_lead = "0,";
        std::map<int, SYMBOL_REF> symbols;
        std::ostringstream out;
        const double limit = k_max_inches;
        int line_no = 0;
        bool in_surface = false, surface_clear = false;
        std::vector<std::vector<std::string>> contours; // per contour: edge lines
        // Runs parallel to `contours`: true for an island, false for a hole.
        std::vector<bool> contour_island;
        std::vector<std::string> current;
        double cx = 0, cy = 0; // contour pen
        const auto error = [&](const std::string& why) {
            fail("ODB++ " + where + " line " + std::to_string(line_no) + ": " + why);
        };
        // Reads a coordinate into inches and refuses one outside the range of the database, naming
        // the line.
        const auto coordinate = [&](const std::string& s) {
            const double v = number(s, where + " line " + std::to_string(line_no)) *
                             (metric ? 1 / 25.4 : 1.0);
            if (std::fabs(v) > limit)
                error("a coordinate lies beyond the coordinate range");
            return v;
        };
        // The neutral arc is given by start, middle and end, while ODB++ gives the centre.
        // Counter-clockwise from (1,0) to (0,1) about the origin sweeps 90 degrees, so the middle
        // lies at 45 degrees, (0.707, 0.707). Clockwise, the sweep is 270 degrees and the middle
        // is (-0.707, -0.707).
        const auto arc_mid = [](double xs, double ys, double xe, double ye, double xc, double yc,
                                bool cw, double& xm, double& ym) {
            const double r = std::hypot(xs - xc, ys - yc);
            const double as = std::atan2(ys - yc, xs - xc);
            double ae = std::atan2(ye - yc, xe - xc);
            double sweep;
            // Equal ends mean a full circle; the test has a tolerance because atan2 of two nearly
            // equal points could otherwise give a sweep close to zero.
            if (std::fabs(xs - xe) < 1e-9 && std::fabs(ys - ye) < 1e-9) {
                sweep = 2 * k_pi;
            } else if (cw) {
                sweep = as - ae;
                while (sweep <= 0)
                    sweep += 2 * k_pi;
            } else {
                sweep = ae - as;
                while (sweep <= 0)
                    sweep += 2 * k_pi;
            }
            const double am = cw ? as - sweep / 2 : as + sweep / 2;
            xm = xc + r * std::cos(am);
            ym = yc + r * std::sin(am);
        };
        // Must run once for every feature record, including those that are skipped afterwards. The
        // EDA links refer to features by this index, and one missed call would shift the nets of
        // all later features.
        const auto count = [&] {
            ++feature;
            lead = "0,";
            if (nets)
                if (const auto n = nets->find(feature); n != nets->end())
                    lead = std::to_string(n->second) + ",";
            if (++features_ > limits_.max_features)
                fail("The ODB++ job has more than " + std::to_string(limits_.max_features) +
                     " features");
        };
        const auto flush_surface = [&] {
            // Each island with the holes that follow it.
            size_t i = 0;
            while (i < contours.size()) {
                // Holes are consumed together with their island in the loop below. A hole that
                // comes first, or that follows an island without edges, is dropped here.
                if (!contour_island[i] || contours[i].empty()) {
                    ++i;
                    continue;
                }
                // The item "E" with a number tells how many edge lines follow. The net stands on
                // this line, while the Surface,Start record carries 0.
                out << surface_lead << "Polygon,Start,0,0,E" << contours[i].size() << "\n";
                for (const std::string& e : contours[i])
                    out << e << "\n";
                size_t j = i + 1;
                for (; j < contours.size() && !contour_island[j]; ++j) {
                    if (contours[j].empty())
                        continue;
                    out << "Polygon,Hole,0,0,E" << contours[j].size() << "\n";
                    for (const std::string& e : contours[j])
                        out << e << "\n";
                }
                out << "Polygon,End\n";
                i = j;
            }
            contours.clear();
            contour_island.clear();
        };
        for (const std::string& raw : lines_of(text)) {
            ++line_no;
            std::string line = raw;
            // A semicolon starts the attributes and is cut off with them, except on text records,
            // whose quoted text may contain one.
            if (const size_t semi = line.find(';'); semi != std::string::npos && line[0] != 'T')
                line.erase(semi);
            // Trimmed again because the cut can leave trailing blanks or nothing at all.
            line = trim(line);
            if (line.empty() || line[0] == '#')
                continue;
            if (line.rfind("UNITS", 0) == 0) {
                metric = upper(trim(line.substr(line.find('=') + 1))) == "MM";
                continue;
            }
            const std::vector<std::string> w = words(line);
            const std::string& k = w[0];
            if (k == "U") {
                metric = w.size() > 1 && upper(w[1]) == "MM";
                continue;
            }
            if (k[0] == '$') {
                if (w.size() < 2)
                    error("a symbol line without a name");
                SYMBOL_REF s;
                s.name = w[1];
                // A third field decides the unit of this symbol alone: "$3 r10 M" is 10 microns.
                // Without it the unit in force at this line applies.
                s.metric = w.size() > 2 ? upper(w[2]) == "M" : metric;
                symbols[std::atoi(k.c_str() + 1)] = s;
                continue;
            }
            // Attribute tables and the F and ID records produce nothing and do not advance the
            // feature index.
            if (k[0] == '@' || k[0] == '&' || k == "F" || k == "ID")
                continue;
            // Looks up the symbol whose field is at `i` and sets `next` to the first field after
            // it, i + 1 or i + 3 for the longer form. The fields that follow are read relative to
            // `next`, so both forms find the polarity in the right place.
            const auto symbol_at = [&](size_t i, size_t& next) -> const SYMBOL_REF& {
                if (i >= w.size())
                    error("too few fields");
                int n = std::atoi(w[i].c_str());
                next = i + 1;
                if (n == -1) { // a resized symbol: -1 <number> <factor>
                    if (i + 2 >= w.size())
                        error("too few fields");
                    n = std::atoi(w[i + 1].c_str());
                    next = i + 3;
                }
                const auto found = symbols.find(n);
                if (found == symbols.end())
                    error("symbol " + std::to_string(n) + " is not in the symbol table");
                return found->second;
            };
            const auto need = [&](size_t n) {
                if (w.size() < n)
                    error("too few fields");
            };
            // Anything but "N" counts as positive.
            const auto sign = [](const std::string& p) { return p == "N" ? "-" : "+"; };
            if (k == "P") {
                need(6);
                count();
                const double x = coordinate(w[1]), y = coordinate(w[2]);
                size_t i = 0;
                const SYMBOL_REF& s = symbol_at(3, i);
                // Tested after count(), so a skipped pad still uses up its feature index.
                if (!representable(s)) {
                    skip_feature(where, line_no, s);
                    continue;
                }
                // For a plain symbol i is 4, which asks for polarity, D code and orientation in
                // fields 4 to 6, seven fields in all.
                need(i + 3);
                const std::string polarity = w[i];
                // orient_def after the polarity and the D code: 0..7, or 8/9 and an angle.
                const int orient = std::atoi(w[i + 2].c_str());
                // Quarter turns clockwise, with 4 added for mirrored: 6 is 180 degrees mirrored.
                // The codes 8 and 9 give 0 here and take their angle from the next field.
                double angle = (orient % 4) * 90.0;
                bool mirror = orient >= 4 && orient <= 7;
                if (orient == 8 || orient == 9) {
                    need(i + 4);
                    angle = number(w[i + 3], where);
                    mirror = orient == 9;
                }
                // A round pad on a drill or rout layer is a hole; its tool carries size and
                // plating.
                if (drill && is_round(s.name)) {
                    const double d = symbol_size(s) ;
                    out << lead << sign(polarity) << "Hole,T" << tool_for(d, tools) << "," << num(x)
                        << "," << num(y) << "\n";
                    continue;
                }
                if (drill) {
                    // An oval on a drill layer is a slot: the draw of a tool as wide as the
                    // oval, along its length, turned (clockwise) and mirrored as the pad.
                    const std::optional<STANDARD> d = standard_definition(s, 0);
                    if (d && d->shape == 'O' && d->sizes[0] != d->sizes[1]) {
                        // An oval 60 by 20 mils is drawn with a 20 mil tool. `half` is (60 - 20) /
                        // 2 = 20 mils, so the draw runs from -20 to +20 and the round ends of the
                        // tool bring the length to 60.
                        const double width = std::min(d->sizes[0], d->sizes[1]);
                        const double half = (std::max(d->sizes[0], d->sizes[1]) - width) / 2;
                        double dx = d->sizes[0] > d->sizes[1] ? half : 0;
                        double dy = d->sizes[0] > d->sizes[1] ? 0 : half;
                        const double a = angle * k_pi / 180;
                        // Clockwise turn of the half vector: (0.02, 0) turned by 90 degrees
                        // becomes (0, -0.02). The mirror negates x after the turn.
                        const double rx = dx * std::cos(a) + dy * std::sin(a);
                        const double ry = -dx * std::sin(a) + dy * std::cos(a);
                        dx = mirror ? -rx : rx;
                        dy = ry;
                        out << lead << sign(polarity) << "Straight,T" << tool_for(width, tools)
                            << "," << num(x - dx) << "," << num(y - dy) << "," << num(x + dx) << ","
                            << num(y + dy) << "\n";
                        continue;
                    }
                }
                out << lead << sign(polarity) << "Pad,D"
                    << dcode_for(s, angle, mirror, symbol_depth) << "," << num(x) << "," << num(y)
                    << "\n";
            } else if (k == "L") {
                need(7);
                count();
                const double x1 = coordinate(w[1]), y1 = coordinate(w[2]),
                             x2 = coordinate(w[3]), y2 = coordinate(w[4]);
                size_t i = 0;
                const SYMBOL_REF& s = symbol_at(5, i);
                if (!representable(s)) {
                    skip_feature(where, line_no, s);
                    continue;
                }
                need(i + 1);
                // On drill layers a round symbol is a tool and the line is a routed slot; other
                // symbols become D codes, which have no angle on a draw.
                const std::string brush = drill && is_round(s.name)
                                              ? "T" + std::to_string(tool_for(symbol_size(s), tools))
                                              : "D" + std::to_string(dcode_for(s, 0, false,
                                                                               symbol_depth));
                out << lead << sign(w[i]) << "Straight," << brush << "," << num(x1) << ","
                    << num(y1) << "," << num(x2) << "," << num(y2) << "\n";
            } else if (k == "A") {
                need(11);
                count();
                const double xs = coordinate(w[1]), ys = coordinate(w[2]),
                             xe = coordinate(w[3]), ye = coordinate(w[4]),
                             xc = coordinate(w[5]), yc = coordinate(w[6]);
                size_t i = 0;
                const SYMBOL_REF& s = symbol_at(7, i);
                if (!representable(s)) {
                    skip_feature(where, line_no, s);
                    continue;
                }
                // Polarity, D code and the clockwise flag follow the symbol, so a plain symbol at
                // field 7 gives i = 8 and the flag in field 10.
                need(i + 3);
                const bool cw = upper(w[i + 2]) == "Y";
                double xm, ym;
                arc_mid(xs, ys, xe, ye, xc, yc, cw, xm, ym);
                const std::string brush = drill && is_round(s.name)
                                              ? "T" + std::to_string(tool_for(symbol_size(s), tools))
                                              : "D" + std::to_string(dcode_for(s, 0, false,
                                                                               symbol_depth));
                out << lead << sign(w[i]) << "Arc," << brush << "," << num(xs) << "," << num(ys)
                    << "," << num(xm) << "," << num(ym) << "," << num(xe) << "," << num(ye) << "\n";
            } else if (k == "T") {
                count();
                // text_record returns a line that starts with "0,"; these two characters are cut
                // off and replaced by the net of this feature.
                out << lead << text_record(line, where, line_no, metric).substr(2);
            } else if (k == "S") {
                need(2);
                // The whole surface is one feature, however many contours it has, so the OB, OS
                // and OC branches do not count.
                count();
                in_surface = true;
                surface_clear = w[1] == "N";
                surface_lead = lead;
                out << "0," << (surface_clear ? "-" : "+") << "Surface,Start\n";
            } else if (k == "OB") {
                need(4);
                if (!in_surface)
                    error("a contour outside a surface");
                cx = coordinate(w[1]);
                cy = coordinate(w[2]);
                contours.emplace_back();
                // Anything but "I" is treated as a hole of the island before it.
                contour_island.push_back(upper(w[3]) == "I");
            } else if (k == "OS") {
                need(3);
                if (contours.empty())
                    error("a contour segment without OB");
                const double x = coordinate(w[1]), y = coordinate(w[2]);
                // A segment of no length is dropped, so the edge counts written later cover real
                // edges only.
                if (x != cx || y != cy)
                    contours.back().push_back("Straight," + num(cx) + "," + num(cy) + "," +
                                              num(x) + "," + num(y));
                cx = x;
                cy = y;
            } else if (k == "OC") {
                need(6);
                if (contours.empty())
                    error("a contour arc without OB");
                const double x = coordinate(w[1]), y = coordinate(w[2]),
                             xc = coordinate(w[3]), yc = coordinate(w[4]);
                double xm, ym;
                arc_mid(cx, cy, x, y, xc, yc, upper(w[5]) == "Y", xm, ym);
                contours.back().push_back("Arc," + num(cx) + "," + num(cy) + "," + num(xm) + "," +
                                          num(ym) + "," + num(x) + "," + num(y));
                cx = x;
                cy = y;
            } else if (k == "OE") {
                // Nothing to do: the next OB opens a new contour, and SE writes out what has been
                // collected.
                continue;
            } else if (k == "SE") {
                if (!in_surface)
                    error("SE without a surface");
                flush_surface();
                out << "0,Surface,End\n";
                in_surface = false;
            } else if (k == "B") {
                // Left out of the output but counted, so that the features after it keep their
                // index.
                count();
                warn("Barcodes", "ODB++ barcode features are not converted (" + where + ")");
            } else {
                error("unknown record '" + k + "'");
            }
        }
        // A file that stops inside a surface still gets its polygons and the closing record.
        if (in_surface) {
            flush_surface();
            out << "0,Surface,End\n";
        }
        return out.str();
    }

    std::string text_record(const std::string& line, const std::string& where, int line_no,
                            bool metric) {
        // T x y font polarity orient_def [angle] xsize ysize width_factor 'text' version
        const size_t q1 = line.find('\''), q2 = line.rfind('\'');
        if (q1 == std::string::npos || q2 == q1)
            fail("ODB++ " + where + " line " + std::to_string(line_no) + ": a text without quotes");
        // Only the part before the first quote is split into fields. Together with the search for
        // the last quote above, this lets the text itself contain blanks and quotes.
        const std::vector<std::string> w = words(line.substr(0, q1));
        if (w.size() < 9)
            fail("ODB++ " + where + " line " + std::to_string(line_no) + ": too few fields");
        const double u = metric ? 1 / 25.4 : 1.0;
        const std::string w_where = where + " line " + std::to_string(line_no);
        const int orient = std::atoi(w[5].c_str());
        size_t i = 6;
        double angle = (orient % 4) * 90.0;
        bool mirror = orient >= 4 && orient <= 7;
        // With a free angle the sizes move one field on, so the number of fields is checked once
        // more below.
        if (orient == 8 || orient == 9) {
            angle = number(w[6], w_where);
            mirror = orient == 9;
            i = 7;
        }
        if (w.size() < i + 3)
            fail("ODB++ " + w_where + ": too few fields");
        std::string text = line.substr(q1 + 1, q2 - q1 - 1);
        // Commas separate the items of a neutral record, so a comma in the text is stored as a
        // backspace character; a double quote becomes a single one.
        for (char& c : text)
            c = c == ',' ? '\b' : c == '"' ? '\'' : c;
        const double x = number(w[1], w_where) * u, y = number(w[2], w_where) * u;
        if (std::fabs(x) > k_max_inches || std::fabs(y) > k_max_inches)
            fail("ODB++ " + w_where + ": a coordinate lies beyond the coordinate range");
        // Position and both sizes are scaled to inches, but the width factor is written as read.
        // The angle changes from clockwise to counter-clockwise: 90 becomes 270.
        return "0," + std::string(w[4] == "N" ? "-" : "+") + "TextODB," + num(x) + "," + num(y) +
               "," + num(number(w[i], w_where) * u) + "," + num(number(w[i + 1], w_where) * u) +
               "," + num(number(w[i + 2], w_where)) + "," + num(std::fmod(360.0 - angle, 360.0)) +
               "," + (mirror ? "Y" : "N") + "," + lower(w[3]) + ",0,'" + text + "'\n";
    }

    // Whether a symbol can be drawn: a standard symbol larger than the coordinate range cannot.
    bool representable(const SYMBOL_REF& s) const {
        // A symbol that is not standard passes, as its size is known only once its own file is
        // converted.
        const std::optional<STANDARD> d = standard_definition(s, 0);
        if (!d)
            return true;
        // Items 2 and 3 of a thermal are its angle and spoke count, not lengths, so they are left
        // out of the comparison.
        for (size_t i = 0; i < d->sizes.size(); ++i)
            if (!(d->shape == 'H' && (i == 2 || i == 3)) && !(d->sizes[i] <= k_max_inches))
                return false;
        return true;
    }

    // A feature that cannot be represented is left out with a warning (once per file and
    // symbol); the rest of the job comes in.
    void skip_feature(const std::string& where, int line_no, const SYMBOL_REF& s) {
        warn("Feature skipped: " + where + " " + s.name,
             "ODB++ " + where + " line " + std::to_string(line_no) + ": the symbol '" + s.name +
                 "' is too large to be represented; the feature is skipped");
    }

    // Accepts "r10" and "r7.5" but not "rect20x40", whose second character is no digit, nor
    // "r10x20", which holds an "x".
    static bool is_round(const std::string& name) {
        return name.size() > 1 && name[0] == 'r' &&
               std::isdigit(static_cast<unsigned char>(name[1])) &&
               name.find_first_not_of("0123456789.", 1) == std::string::npos;
    }
    // The size of a round symbol in inches.
    static double symbol_size(const SYMBOL_REF& s) {
        // "r10" gives 0.010 inch in mils; "r254" in microns gives 254 * 0.001 / 25.4 = 0.010 inch
        // as well.
        return c_atof(s.name.c_str() + 1) * (s.metric ? 0.001 / 25.4 : 0.001);
    }

    // ---- D codes ----

    int dcode_for(const SYMBOL_REF& s, double cw_angle, bool mirror, int depth) {
        // Finds or makes the D code for a symbol in one orientation. A diamond or octagon without
        // an aperture of its own comes back as drawn features and then takes the path of a user
        // symbol.
        const std::string drawn = outline_symbol_features(s);
        const bool user = !drawn.empty() || !standard_definition(s, 0).has_value();
        // A drawn standard symbol's sizes depend on its unit: the unit joins its name.
        const std::string name = drawn.empty() || !s.metric ? s.name : s.name + "@mm";
        DCODE_KEY key;
        key.symbol = user ? "user:" + name : s.name;
        key.metric = !user && s.metric;
        if (user) {
            // Mirrored first, then turned clockwise: as the neutral feature symbol mirrors after
            // turning counter-clockwise, the mirrored angle keeps its value.
            key.mirror = mirror;
            // A clockwise 90 is stored as 270 when not mirrored and as 90 when mirrored.
            key.angle = mirror ? std::fmod(cw_angle, 360.0) : std::fmod(360.0 - cw_angle, 360.0);
            if (key.angle < 0)
                key.angle += 360.0;
            // Called before a number is taken: the symbol's own features may need D codes too, and
            // those must be in the table before its size is used for the number below. It also
            // makes sure that write_definitions finds a file name for the symbol.
            user_symbol(name, depth, drawn);
        } else if (mirror) {
            // A mirrored standard symbol is turned, then mirrored: its shapes are symmetric
            // about the y axis, so the mirror leaves the shape turned the other way round.
            key.angle = std::fmod(cw_angle, 360.0);
            if (key.angle < 0)
                key.angle += 360.0;
        } else {
            key.angle = std::fmod(360.0 - std::fmod(cw_angle, 360.0), 360.0);
        }
        // Rounded so that angles differing only by computing noise share one D code.
        key.angle = std::round(key.angle * 1e6) / 1e6;
        const auto found = dcodes_.find(key);
        if (found != dcodes_.end())
            return found->second;
        // Numbers start at 10 and rise by one for each new key.
        const int n = 10 + int(dcodes_.size());
        if (n > 99999)
            fail("The ODB++ job uses too many symbols");
        dcodes_[key] = n;
        return n;
    }

    // The neutral definition items after the shape letter of a standard symbol (no angle);
    // nullopt for a symbol that is not standard.
    struct STANDARD {
        char shape;
        std::vector<double> sizes; // inches, or a count for thermal spokes
    };
    std::optional<STANDARD> standard_definition(const SYMBOL_REF& s, int) const {
        const double u = s.metric ? 0.001 / 25.4 : 0.001;
        const std::string& n = s.name;
        std::vector<double> v;
        // Splits the name from `from` on at each "x" into non-negative numbers: "rect20x40" from 4
        // gives 20 and 40. An empty part or trailing letters give false, so a user symbol whose
        // name merely starts like a standard one falls through.
        const auto parse = [&](size_t from) {
            v.clear();
            std::string part;
            for (size_t i = from; i <= n.size(); ++i) {
                if (i == n.size() || n[i] == 'x') {
                    const char* end = nullptr;
                    const double d = c_strtod(part.c_str(), &end);
                    if (part.empty() || *end != '\0' || !std::isfinite(d) || d < 0)
                        return false;
                    v.push_back(d);
                    part.clear();
                } else {
                    part += n[i];
                }
            }
            return true;
        };
        const auto starts = [&](const char* p) { return n.rfind(p, 0) == 0; };
        if (starts("rect") && parse(4) && v.size() == 2)
            return STANDARD{'R', {v[0] * u, v[1] * u}};
        if (starts("rect") && n.find("xr") != std::string::npos) {
            // rect<w>x<h>xr<radius>: a rounded rectangle.
            const size_t r = n.find("xr");
            // The part before "xr" is parsed as a plain rectangle: "rect50x30xr5" in mils gives
            // 0.05 by 0.03 inch with a radius of 0.005.
            SYMBOL_REF head{n.substr(0, r), s.metric};
            const auto base = standard_definition(head, 0);
            const double radius = c_atof(n.c_str() + r + 2) * u;
            if (base && radius > 0)
                return STANDARD{'Q', {base->sizes[0], base->sizes[1], radius}};
        }
        if (starts("oval") && parse(4) && v.size() == 2)
            return STANDARD{'O', {v[0] * u, v[1] * u}};
        // Other octagons fall through to nullopt and are drawn by outline_symbol_features;
        // diamonds with two different sizes do the same.
        if (starts("oct") && parse(3) && v.size() == 3 && regular_octagon(v))
            return STANDARD{'E', {v[0] * u, v[1] * u}};
        if (starts("di") && parse(2) && v.size() == 2 && v[0] == v[1])
            return STANDARD{'D', {v[0] * u, v[1] * u}};
        if (starts("donut_r") && parse(7) && v.size() == 2)
            return STANDARD{'N', {v[0] * u, v[1] * u}};
        // Outer and inner diameter, start angle, number of spokes and gap. The angle and the count
        // stay unscaled.
        if (starts("thr") && parse(3) && v.size() == 5)
            return STANDARD{'H', {v[0] * u, v[1] * u, v[2], v[3], v[4] * u}};
        if (starts("r") && parse(1) && v.size() == 1)
            return STANDARD{'C', {v[0] * u, 0}};
        if (starts("s") && !starts("sr") && parse(1) && v.size() == 1)
            return STANDARD{'S', {v[0] * u, 0}};
        return std::nullopt;
    }

    // Our octagon apertures are regular: corners cut by size / (2 + sqrt 2) of a square.
    static bool regular_octagon(const std::vector<double>& v) {
        // For a size of 100 the regular corner is 100 / 3.4142 = 29.29 and the tolerance 0.1, so a
        // corner of 29.3 passes and one of 25 does not.
        return v[0] == v[1] && std::fabs(v[2] - v[0] / (2 + std::sqrt(2.0))) <= 1e-3 * v[0];
    }

    // A standard symbol that no aperture of ours holds, as the features of a symbol drawn as
    // one surface: a diamond of two sizes, an octagon of two sizes or other corners. Empty for
    // every other symbol.
    static std::string outline_symbol_features(const SYMBOL_REF& s) {
        const std::string& n = s.name;
        std::vector<double> v;
        std::string part;
        // Length of the prefix before the numbers; 0 means the name starts neither like a diamond
        // nor like an octagon.
        const size_t from = n.rfind("di", 0) == 0 ? 2 : n.rfind("oct", 0) == 0 ? 3 : 0;
        if (from == 0)
            return {};
        for (size_t i = from; i <= n.size(); ++i) {
            if (i == n.size() || n[i] == 'x') {
                const char* end = nullptr;
                const double d = c_strtod(part.c_str(), &end);
                if (part.empty() || *end != '\0' || !std::isfinite(d) || d <= 0)
                    return {};
                v.push_back(d);
                part.clear();
            } else {
                part += n[i];
            }
        }
        const double u = s.metric ? 0.001 / 25.4 : 0.001;
        std::vector<std::pair<double, double>> points;
        if (from == 2 && v.size() == 2 && v[0] != v[1]) {
            const double w = v[0] * u / 2, h = v[1] * u / 2;
            points = {{0, -h}, {w, 0}, {0, h}, {-w, 0}};
        } else if (from == 3 && v.size() == 3 && !regular_octagon(v)) {
            const double w = v[0] * u / 2, h = v[1] * u / 2;
            // The corner cut is limited to half the smaller side; beyond that, neighbouring
            // corners would cross.
            const double r = std::min(v[2] * u, std::min(w, h));
            points = {{-w + r, -h}, {w - r, -h}, {w, -h + r}, {w, h - r},
                      {w - r, h},   {-w + r, h}, {-w, h - r}, {-w, -h + r}};
        } else {
            return {};
        }
        // The contour opens at the last point, so the first OS line draws the closing edge and the
        // others follow round the shape. The points are in inches already, hence the unit line.
        std::string text = "UNITS=INCH\nS P 0\nOB " + num(points.back().first) + " " +
                           num(points.back().second) + " I\n";
        for (const auto& [x, y] : points)
            text += "OS " + num(x) + " " + num(y) + "\n";
        return text + "OE\nSE\n";
    }

    // A user symbol's feature file (or the given features of a drawn standard symbol),
    // converted once; cycles are refused.
    std::string user_symbol(const std::string& name, int depth, const std::string& drawn = {}) {
        // Returns the neutral file name, which also serves as the cache for later uses of the
        // symbol at other angles.
        const auto known = user_symbol_files_.find(name);
        if (known != user_symbol_files_.end())
            return known->second;
        check_name(name, "symbol", "a symbol table");
        if (symbols_in_progress_.count(name) || depth >= limits_.max_symbol_depth)
            fail("ODB++ symbol '" + name + "' includes itself");
        symbols_in_progress_.insert(name);
        const fs::path file = fs::path("symbols") / name / "features";
        const std::string text = drawn.empty() ? read_job(file, false) : drawn;
        // The conversion goes on after the warning: an empty file is written, so the D code still
        // has a file to refer to.
        if (text.empty())
            warn("Symbol " + name, "The ODB++ symbol '" + name +
                                       "' is neither standard nor in the job's symbols folder");
        // Converted without tools or nets, so a round pad inside a symbol becomes a D code pad and
        // each record leads with net 0.
        const std::string converted =
            convert_features(text, file.generic_string(), false, {}, depth + 1);
        symbols_in_progress_.erase(name);
        // The number is taken after the nested conversion, which may itself have added files;
        // taken earlier, it could give two symbols the same name.
        const std::string neutral = "S" + std::to_string(user_symbol_files_.size() + 1);
        user_symbol_files_[name] = neutral;
        write_text(neutral + ".txt", converted);
        return neutral;
    }

    void write_definitions() {
        std::ostringstream dc;
        // Turned round from key order to number order, so that the file lists the codes in
        // ascending order.
        std::map<int, DCODE_KEY> by_number;
        for (const auto& [key, n] : dcodes_)
            by_number[n] = key;
        for (const auto& [n, key] : by_number) {
            dc << "D" << n << ",";
            if (key.symbol.rfind("user:", 0) == 0) {
                // The 5 skips the "user:" prefix. The trailing ",1" marks a mirrored symbol.
                dc << "M," << num(key.angle) << "," << user_symbol_files_[key.symbol.substr(5)];
                if (key.mirror)
                    dc << ",1";
                dc << "\n";
                continue;
            }
            const SYMBOL_REF s{key.symbol, key.metric};
            // Has a value for every key that reaches this line, because dcode_for marks a symbol
            // without a standard definition as "user:".
            const auto d = standard_definition(s, 0);
            const std::string angle = num(key.angle);
            switch (d->shape) {
            case 'H':
                // The spoke angle of the symbol and the turn of the pad are added and brought
                // below 360: 45 and 330 give 15.
                dc << "H," << num(std::fmod(d->sizes[2] + key.angle, 360.0)) << ","
                   << num(d->sizes[0]) << "," << num(d->sizes[1]) << ","
                   << int(d->sizes[3]) << "," << num(d->sizes[4]) << "\n";
                break;
            case 'Q':
                dc << "Q," << angle << "," << num(d->sizes[0]) << "," << num(d->sizes[1]) << ","
                   << num(d->sizes[2]) << "\n";
                break;
            case 'N': {
                // A ring: a feature symbol of one surface, the outer circle with the inner one
                // as its hole.
                const std::string file = "S_" + std::to_string(n);
                // The file name has an underscore after the S, which keeps it apart from the "S1",
                // "S2" files of user symbols. The turn is dropped, since a ring looks the same at
                // any angle.
                const double ro = d->sizes[0] / 2, ri = d->sizes[1] / 2;
                std::string t = "0,+Surface,Start\n0,Polygon,Start,0,0,E1\n";
                // One arc that ends where it starts, with the opposite point as its middle, is the
                // full circle; hence the edge count E1.
                t += "Arc," + num(ro) + ",0," + num(-ro) + ",0," + num(ro) + ",0\n";
                if (ri > 0)
                    t += "Polygon,Hole,0,0,E1\nArc," + num(ri) + ",0," + num(-ri) + ",0," +
                         num(ri) + ",0\n";
                t += "Polygon,End\n0,Surface,End\n";
                write_text(file + ".txt", t);
                dc << "M,0," << file << "\n";
                break;
            }
            // The remaining shapes share one layout of angle and two sizes; for a circle or a
            // square the second size is 0.
            default:
                dc << d->shape << "," << angle << "," << num(d->sizes[0]) << ","
                   << num(d->sizes[1]) << "\n";
                break;
            }
        }
        write_text("DCodes.txt", dc.str());
        std::ostringstream tools;
        std::map<int, TOOL_KEY> by_tool;
        for (const auto& [key, n] : tools_)
            by_tool.emplace(n, key);
        for (const auto& [n, key] : by_tool)
            tools << "T" << n << "," << num(key.diameter) << "," << key.type << "\n";
        write_text("Tools.txt", tools.str());
    }

    // ---- netlist ----

    void write_netlist() {
        // The top step's netlist, else the first repeated step's (breadth first) mapped to its
        // first copy, where the copper of that copy lies.
        struct PLACED {
            std::string step;
            // Outermost repeat first. The pointers go into the repeat lists in steps_, which no
            // longer change once the headers are read.
            std::vector<const REPEAT*> chain;
        };
        std::vector<PLACED> queue{{root_, {}}};
        std::set<std::string> seen;
        for (size_t i = 0; i < queue.size(); ++i) {
            // A copy, not a reference, because the push_back below can move the elements of the
            // queue.
            const PLACED p = queue[i];
            // Each step is looked at once, through the placement that reaches it first; this also
            // ends the search when steps repeat in a loop.
            if (!seen.insert(p.step).second)
                continue;
            const std::string text =
                read_job(fs::path("steps") / p.step / "netlists" / "cadnet" / "netlist", false);
            if (!text.empty()) {
                // The first netlist found is the only one written. When no step has one, there is
                // no netlist.txt.
                write_text("netlist.txt", placed_netlist(text, p.chain, step_metric(p.step)));
                return;
            }
            for (const REPEAT& r : steps_.at(p.step).repeats) {
                PLACED next{r.step, p.chain};
                next.chain.push_back(&r);
                queue.push_back(next);
            }
        }
    }

    // The units of a step's data when a file of it states none: those of its EDA data, else
    // of its header.
    bool step_metric(const std::string& step) {
        // The EDA data is asked first, and the first unit line found decides; without one the
        // answer is inches.
        for (const char* file : {"eda/data", "stephdr"})
            for (const std::string& line :
                 lines_of(read_job(fs::path("steps") / step / file, false)))
                if (line.rfind("UNITS", 0) == 0 && line.find('=') != std::string::npos)
                    return upper(trim(line.substr(line.find('=') + 1))) == "MM";
        return false;
    }

    // A netlist without a units line (as KiCad writes them) is in the units of its step.
    std::string placed_netlist(const std::string& text, const std::vector<const REPEAT*>& chain,
                               bool default_metric) {
        bool metric = default_metric;
        // Units are settled in a pass of their own, since the output starts with the unit line;
        // with several such lines the last one counts.
        for (const std::string& line : lines_of(text))
            if (line.rfind("UNITS", 0) == 0)
                metric = upper(trim(line.substr(line.find('=') + 1))) == "MM";
        const double unit = metric ? 25.4 : 1.0; // file units per inch
        std::string out = metric ? "UNITS=MM\n" : "UNITS=INCH\n";
        for (const std::string& line : lines_of(text)) {
            // Lines that start with a digit are the net points. Other lines pass unchanged, as do
            // all lines when the netlist is the top step's own; unit lines are left out because
            // one has been written already.
            if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])) ||
                chain.empty()) {
                if (line.rfind("UNITS", 0) != 0)
                    out += line + "\n";
                continue;
            }
            std::vector<std::string> w = words(line);
            if (w.size() < 4) {
                out += line + "\n";
                continue;
            }
            // Fields 2 and 3 are the position. It is worked on in inches, as datums and repeats
            // are, and turned back into file units below.
            double x = c_atof(w[2].c_str()) / unit, y = c_atof(w[3].c_str()) / unit;
            // Innermost placement first.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                const REPEAT& r = **it;
                const STEP& child = steps_.at(r.step);
                // Relative to the child's datum, then turned, mirrored and moved, in the order of
                // the SAR_OFFSET placement. With a clockwise 90 and a datum of 0,0 the point (1,
                // 0) becomes (0, -1) before r.x and r.y are added.
                double px = x - child.datum_x, py = y - child.datum_y;
                const double a = (360.0 - r.angle) * k_pi / 180.0;
                const double qx = px * std::cos(a) - py * std::sin(a);
                const double qy = px * std::sin(a) + py * std::cos(a);
                x = (r.mirror ? -qx : qx) + r.x;
                y = qy + r.y;
            }
            w[2] = num(x * unit);
            w[3] = num(y * unit);
            std::string joined;
            for (const std::string& item : w)
                joined += (joined.empty() ? "" : " ") + item;
            out += joined + "\n";
        }
        return out;
    }
};

} // namespace

namespace Elstow {

// Looks for the plain file first and then for a packed one with a suffix added. Returns false,
// with `text` unchanged, when there is none; a packed file that can't be read throws instead.
bool read_odb_job_file(const fs::path& file, std::string& text, int64_t max_bytes) {
    std::error_code ec;
    const auto regular = [&ec](const fs::path& p) {
        // symlink_status does not follow links, so a symbolic link counts as not being a regular
        // file.
        return fs::is_regular_file(fs::symlink_status(p, ec));
    };
    if (regular(file)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
        return true;
    }
    for (const char* suffix : {".Z", ".z", ".gz"}) {
        fs::path packed = file;
        packed += suffix;
        if (!regular(packed))
            continue;
        std::unique_ptr<archive, void (*)(archive*)> a(archive_read_new(),
                                                        [](archive* p) { archive_read_free(p); });
        archive_read_support_filter_all(a.get());
        // The raw format presents the unpacked stream as one entry without a name, which suits a
        // single compressed file that is not an archive.
        archive_read_support_format_raw(a.get());
        archive_entry* entry = nullptr;
        if (archive_read_open_filename(a.get(), packed.c_str(), 65536) != ARCHIVE_OK ||
            archive_read_next_header(a.get(), &entry) != ARCHIVE_OK)
            throw ODB_CONVERT_ERROR("Can't unpack '" + packed.string() + "'");
        text.clear();
        std::vector<char> buffer(65536);
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0)
                throw ODB_CONVERT_ERROR("Can't unpack '" + packed.string() + "': damaged data");
            // Checked before the append, so a small packed file that swells is stopped before the
            // text grows beyond max_bytes.
            if (int64_t(text.size()) + n > max_bytes)
                throw ODB_CONVERT_ERROR("'" + packed.string() + "' unpacks to more than " +
                                        std::to_string(max_bytes) + " bytes");
            text.append(buffer.data(), size_t(n));
        }
        return true;
    }
    return false;
}

void ImportODB(const fs::path& source, const fs::path& neutral, const fs::path& work,
               KRV::IUserMessages* messages, const fs::path& program_folder, bool verbose,
               const ODB_CONVERT_LIMITS& limits) {
    (void)program_folder;
    std::error_code ec;
    fs::create_directories(neutral, ec);
    fs::create_directories(work, ec);
    // The error codes above are not looked at; what counts is whether both folders exist now,
    // whoever made them.
    if (!fs::is_directory(neutral) || !fs::is_directory(work))
        throw ODB_CONVERT_ERROR("Can't create the folders of the ODB++ conversion in '" +
                                work.parent_path().string() + "'");
    fs::path job;
    // A folder is read where it stands. Anything else is treated as an archive, whatever its name,
    // and unpacked below the work folder first.
    if (fs::is_directory(source)) {
        job = find_odb_job_root(source);
    } else {
        if (messages)
            messages->Progress("Unpacking %s", source.filename().string().c_str());
        const fs::path unpacked = work / "unpacked";
        fs::create_directories(unpacked, ec);
        extract_odb_archive(source, unpacked);
        job = find_odb_job_root(unpacked);
    }
    if (job.empty())
        throw ODB_CONVERT_ERROR("'" + source.string() +
                                "' holds no ODB++ job: there is no matrix/matrix file");
    // Files go straight into the neutral folder, so when the conversion throws, those written up
    // to then stay there.
    Converter(job, neutral, messages, verbose, limits).run();
}

} // namespace Elstow
