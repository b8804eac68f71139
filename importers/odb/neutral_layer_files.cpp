/*
 * Walks a layer file and the step-and-repeat files it names, depth first, and reports each placed
 * file to the visitor with the transformation in force. read() takes the lines of one file;
 * repeat() extends the transformation stack and calls read() for the nested file, so on a normal
 * return both must leave the stack and the set of open files as they found them. The placed files
 * themselves are not opened here. The remaining functions check names, read numbers and load whole
 * texts.
 */
#include "importers/odb/neutral_layer_files.h"

#include "foundation/StringUtil.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split_blanks(const std::string& line) {
    std::vector<std::string> items;
    std::istringstream in(line);
    std::string item;
    while (in >> item)
        items.push_back(item);
    return items;
}

} // namespace

// Skips one axis letter and takes the number that follows: "X1.25" gives 1.25. Text without a
// number, infinity and NaN give 0 and no error, so callers cannot tell them from a real zero.
double neutral_real_item(const std::string& s) {
    const char* p = s.c_str();
    if (*p == 'X' || *p == 'Y')
        ++p;
    const char* end = nullptr;
    const double v = c_strtod(p, &end);
    return end == p || !std::isfinite(v) ? 0.0 : v;
}

namespace {

struct Walk {
    const fs::path& directory;
    double scale;
    const NEUTRAL_LAYER_VISITOR& visitor;
    const NEUTRAL_LAYER_LIMITS& limits;
    TRANSFORMATION_STACK transform;
    std::set<fs::path> open_files; // the nesting path: a file met again includes itself
    // Counts lines over the whole walk, not copies: a 10 by 10 repeat adds one for its own line
    // and one for each non-blank line of the nested file.
    int64_t placements = 0;

    [[noreturn]] void error(const fs::path& file, int line_no, const std::string& line,
                            const std::string& why) const {
        throw NEUTRAL_SYNTAX_ERROR("Import neutral error: " + why + "\nFile: " +
                                   file.filename().string() + " line " + std::to_string(line_no) +
                                   ": " + line);
    }

    void read(const fs::path& file, int depth) {
        std::error_code ec;
        // symlink_status does not follow links, so a link is refused as not regular. A missing
        // file returns quietly and adds nothing, even when a repeat line named it.
        const fs::file_status st = fs::symlink_status(file, ec);
        if (!fs::exists(st))
            return;
        if (!fs::is_regular_file(st))
            throw NEUTRAL_SYNTAX_ERROR("Import neutral error: not a regular file\nFile: " +
                                       file.string());
        std::ifstream in(file, std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        std::string raw;
        int line_no = 0;
        while (std::getline(whole, raw)) {
            ++line_no;
            if (visitor.poll)
                visitor.poll();
            const std::string line = trim_std_string(raw);
            if (line.empty())
                continue;
            const std::vector<std::string> items = split_blanks(line);
            std::string why;
            const fs::path named = neutral_child_path(directory, items[0], &why);
            if (named.empty())
                error(file, line_no, line, why);
            if (++placements > limits.max_placements)
                error(file, line_no, line,
                      "more than " + std::to_string(limits.max_placements) + " file placements");
            if (items.size() == 1) {
                if (visitor.file)
                    visitor.file(named, transform.current(),
                                 items[0].find(".comp.") != std::string::npos);
                continue;
            }
            if (items[1] != "SAR_OFFSET")
                error(file, line_no, line, "Unknown directive: " + items[1]);
            // repeat() reads up to items[12] without a check of its own.
            if (items.size() < 13)
                error(file, line_no, line, "Expected at least 13 items");
            if (depth + 1 > limits.max_depth)
                error(file, line_no, line,
                      "layer files nest deeper than " + std::to_string(limits.max_depth));
            // Only files open on the way down count, so one file may be placed several times side
            // by side but not inside itself. Canonical paths make different spellings compare
            // equal.
            if (open_files.count(fs::weakly_canonical(named)))
                error(file, line_no, line, "layer file '" + items[0] + "' includes itself");
            repeat(file, line_no, line, items, named, depth);
        }
    }

    void repeat(const fs::path& file, int line_no, const std::string& line,
                const std::vector<std::string>& items, const fs::path& nested, int depth) {
        int nx = c_atoi(items[3].c_str());
        int ny = c_atoi(items[4].c_str());
        if (nx < 1 || ny < 1)
            error(file, line_no, line, "repeat counts below 1");
        // File units become whole database units: 1.25 at scale 1000 gives 1250. The test is
        // written as a negation so that NaN fails too, and the bound keeps the value within
        // int32_t.
        const auto len = [&](int i) {
            const double v = std::round(neutral_real_item(items[size_t(i)]) * scale);
            if (!(std::fabs(v) <= 1e9))
                error(file, line_no, line, "Point coordinates exceed limits: " + items[size_t(i)]);
            return int32_t(v);
        };
        bool block = false;
        if (nx > 1 || ny > 1) {
            // Under a quarter turn columns become rows: 3 by 2 copies with step (10, 20) become 2
            // by 3 with steps of 20 in x and 10 in y, signs aside. Counts and step must change
            // together.
            if (transform.current().swaps_axes())
                std::swap(nx, ny);
            lPOINT step = transform.current().apply_linear(lPOINT(len(5), len(6)));
            // An axis with one copy has no use for its step. Clearing it first lets the check
            // below catch 3 by 1 copies with step (0, 50), which would all land on one spot.
            if (nx <= 1)
                step.x = 0;
            if (ny <= 1)
                step.y = 0;
            if (step.x == 0 && step.y == 0)
                throw NEUTRAL_SYNTAX_ERROR("Step and repeat with zero offset");
            if (int64_t(nx) * ny > limits.max_placements)
                error(file, line_no, line, "repeat counts too large");
            if (visitor.repeat_begin)
                visitor.repeat_begin(nx, ny, step);
            block = true;
        }
        // Identity transformations are not pushed, so the number to pop has to be counted.
        int pushed = 0;
        const auto push = [&](const TWO_D_TRANSFORMATION& t) {
            if (!t.is_identity()) {
                transform.push(t);
                ++pushed;
            }
        };
        // A nested point p lands at current(offset + mirror(rotation(p - origin))): the
        // innermost transformation is pushed last.
        push(TWO_D_TRANSFORMATION::translation(len(9), len(10)));
        const char mirror = items[12].empty() ? '\0' : items[12][0];
        if (mirror == 'X' || mirror == 'Y')
            push(TWO_D_TRANSFORMATION::mirror(mirror == 'X'));
        push(TWO_D_TRANSFORMATION::rotation(neutral_real_item(items[11])));
        // With offset (100, 0), origin (10, 0) and no turn or mirror, the nested point (10, 5)
        // moves to (0, 5) here and then to (100, 5).
        push(TWO_D_TRANSFORMATION::translation(-len(7), -len(8)));
        const fs::path key = fs::weakly_canonical(nested);
        // The key stays in the set just while the nested file is read. If that throws, the erase,
        // the pops and repeat_end are skipped, and the Walk is abandoned with them.
        open_files.insert(key);
        read(nested, depth + 1);
        open_files.erase(key);
        while (pushed--)
            transform.pop();
        if (block && visitor.repeat_end)
            visitor.repeat_end();
    }
};

} // namespace

// Returns an empty path on refusal, with the reason in `why` unless that is null. A name that does
// not exist passes, so whoever opens it must handle that case.
fs::path neutral_child_path(const fs::path& directory, const std::string& name,
                            std::string* why) {
    const auto fail = [why](const char* reason) {
        if (why)
            *why = reason;
        return fs::path();
    };
    if (name.empty() || name == "." || name == "..")
        return fail("empty or relative file name");
    if (name.find_first_of("/\\") != std::string::npos || name.find('\0') != std::string::npos)
        return fail("a file name may not hold a separator");
    // On Windows, joining a directory with "C:x" can drop the directory altogether.
    if (name.size() >= 2 && name[1] == ':')
        return fail("a file name may not hold a drive");
    const fs::path full = directory / name;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(full, ec);
    if (fs::exists(st) && !fs::is_regular_file(st))
        return fail("the name is not a regular file");
    return full;
}

void walk_neutral_layer_file(const fs::path& directory, const std::string& name, double scale,
                             const NEUTRAL_LAYER_VISITOR& visitor,
                             const NEUTRAL_LAYER_LIMITS& limits) {
    std::string why;
    const fs::path file = neutral_child_path(directory, name, &why);
    if (file.empty())
        throw NEUTRAL_SYNTAX_ERROR("Import neutral error: " + why + "\nFile: " + name);
    Walk walk{directory, scale, visitor, limits, {}, {}, 0};
    const fs::path key = fs::weakly_canonical(file);
    // The first file is entered by hand, since repeat() adds only the nested ones.
    walk.open_files.insert(key);
    walk.read(file, 0);
}

std::string read_neutral_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string neutral_definition_text(const std::filesystem::path& directory, const char* name,
                                    bool required) {
    const std::filesystem::path file = directory / name;
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::symlink_status(file, ec);
    if (!std::filesystem::exists(st)) {
        if (required)
            throw_error("Cannot open file \"%s\"", file.string().c_str());
        // A missing optional file reads like an empty one, which the layer, tool and D-code
        // readers turn into no records.
        return {};
    }
    if (!std::filesystem::is_regular_file(st))
        throw NEUTRAL_SYNTAX_ERROR(std::string("Import neutral error: the name is not a regular "
                                               "file\nFile: ") + name);
    return read_neutral_file(file);
}
