/*
 * Reads a board in two stages: the known files of a folder or zip are loaded whole into a map
 * keyed by their canonical names, then board_from_files_3d parses that map, so both sources share
 * one parser. The parameters come first because their unit gives the scale that turns each
 * coordinate into millimetres. Problems are thrown through fail as BOARD_3D_ERROR, naming the file
 * and, where known, the line, so a partly read board is never returned. Sizes are checked on the
 * way in, before the parser sees any text.
 */
#include "viewer3d/board_3d_reader.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char k_separator[] = "*****************************";
const char k_parameters[] = "Parameters.txt";
// Coordinates beyond this (in the data's unit) are no board.
constexpr double k_max_coordinate = 1e9;

// Line numbers start at 1; 0 means the problem belongs to the whole file and leaves the number
// out.
[[noreturn]] void fail(const std::string& source, size_t line, const std::string& what) {
    if (line)
        throw BOARD_3D_ERROR(source + ", line " + std::to_string(line) + ": " + what);
    throw BOARD_3D_ERROR(source + ": " + what);
}

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which a plain char can hold in
    // non-ASCII names.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The canonical name ("BOL.txt", "Parameters.txt") of a file name the data may hold; empty
// for any other name.
std::string known_file_name(const std::string& file_name) {
    // Case is ignored but the returned spelling is fixed: "bol.TXT" gives "BOL.txt". The readers
    // use the result as map key, so names that differ only in case meet there and are reported as
    // duplicates.
    const std::string l = lower(file_name);
    if (l == lower(k_parameters))
        return k_parameters;
    for (const char* n : k_layer_names_3d)
        if (l == lower(std::string(n) + ".txt"))
            return std::string(n) + ".txt";
    return {};
}

// Splits the text into lines without their CR LF or LF.
std::vector<std::string_view> split_lines(const std::string& text) {
    // The views point into the caller's text, which must outlive them. A final line feed adds no
    // empty line ("a\r\nb\n" gives "a" and "b"), while empty lines in between are kept so that an
    // index plus 1 is the line number.
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        out.emplace_back(text.data() + start, stop - start);
        start = end + 1;
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A cursor over one line of numbers.
struct LINE_READER {
    // Only a view: the text behind it must stay alive while the reader is used.
    std::string_view s;
    size_t at = 0;

    void skip_blanks() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
            ++at;
    }
    // Reads with from_chars, which ignores the locale, so the decimal sign is a point everywhere.
    // It doesn't accept a leading plus, hence the skip, but it does accept "inf" and "nan", hence
    // the finite test. The limit applies to the number as written, before scaling.
    bool number(double& v) {
        skip_blanks();
        const char* first = s.data() + at;
        const char* last = s.data() + s.size();
        if (first < last && *first == '+')
            ++first;
        const auto r = std::from_chars(first, last, v, std::chars_format::general);
        if (r.ec != std::errc() || !std::isfinite(v) || std::fabs(v) > k_max_coordinate)
            return false;
        at = size_t(r.ptr - s.data());
        return true;
    }
    bool point(POINT_2D& p, double scale) {
        const size_t before = at;
        if (!number(p.x))
            return false;
        // A blank must part x from y; without this test "1.5-2" would pass as the two numbers 1.5
        // and -2.
        if (at >= s.size() || (s[at] != ' ' && s[at] != '\t') || at == before)
            return false;
        if (!number(p.y))
            return false;
        p.x *= scale;
        p.y *= scale;
        return true;
    }
    bool comma() {
        skip_blanks();
        if (at < s.size() && s[at] == ',') {
            ++at;
            return true;
        }
        return false;
    }
    bool at_end() {
        skip_blanks();
        return at == s.size();
    }
};

// The size is checked before the buffer is allocated, so an oversized file costs no memory. A file
// that yields fewer bytes than its stated size is an error, not a shorter text.
std::string read_limited(const fs::path& path, const std::string& source) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec)
        fail(source, 0, "cannot be read (" + ec.message() + ")");
    if (size > k_max_layer_file_bytes)
        fail(source, 0, "is too large for 3-D data (" + std::to_string(size) + " bytes)");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(source, 0, "cannot be opened");
    std::string text(size_t(size), '\0');
    in.read(text.data(), std::streamsize(size));
    if (size_t(in.gcount()) != size)
        fail(source, 0, "cannot be read to its end");
    return text;
}

FILES_3D read_folder(const fs::path& folder) {
    FILES_3D files;
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = known_file_name(it->path().filename().string());
        if (name.empty())
            continue;
        // Kept apart from ec, which controls the loop: an entry whose type can't be found out is
        // skipped without ending the listing.
        std::error_code type_error;
        if (!fs::is_regular_file(it->path(), type_error))
            continue;
        if (files.count(name))
            fail(folder.string(), 0, "holds " + name + " twice (names differ only in case)");
        files[name] = read_limited(it->path(), it->path().string());
        total += files[name].size();
        if (total > k_max_data_bytes_3d)
            fail(folder.string(), 0, "holds too much data for a board");
    }
    // An error in opening or advancing the listing ends the loop just as the last entry does; only
    // this test tells a broken listing from a complete one.
    if (ec)
        fail(folder.string(), 0, "cannot be listed (" + ec.message() + ")");
    return files;
}

// Discarding closes the archive without writing anything back, which suits one opened only for
// reading.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Loads the known entries into memory under the same canonical names as read_folder and ignores
// the others. The two owners release the archive and the open entry when fail throws; the entry is
// declared later and so is closed first.
FILES_3D read_zip(const std::string& path) {
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string what = zip_error_strerror(&error);
        zip_error_fini(&error);
        fail(path, 0, "is not a readable zip file (" + what + ")");
    }
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0 || count > k_max_zip_entries_3d)
        fail(path, 0, "holds too many entries for 3-D data");
    FILES_3D files;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            fail(path, 0, "entry " + std::to_string(i + 1) + " cannot be read");
        std::string entry = st.name;
        // Folders inside the archive are dropped: "job/BOL.txt" counts as "BOL.txt". The same name
        // in two folders is therefore a duplicate and is refused.
        const size_t cut = entry.find_last_of("/\\");
        const std::string name =
            known_file_name(cut == std::string::npos ? entry : entry.substr(cut + 1));
        if (name.empty())
            continue;
        const std::string source = path + ": " + entry;
        if (files.count(name))
            fail(path, 0, "holds " + name + " twice");
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            fail(source, 0, "is encrypted");
        // The stated size must be known and within the limit, because the buffer below is
        // allocated from it; the sum over the entries is checked before the allocation too.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > k_max_layer_file_bytes)
            fail(source, 0, "is too large for 3-D data");
        total += st.size;
        if (total > k_max_data_bytes_3d)
            fail(path, 0, "holds too much data for a board");
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(z.get(), zip_uint64_t(i), 0));
        if (!in)
            fail(source, 0, std::string("cannot be opened (") + zip_strerror(z.get()) + ")");
        std::string text(size_t(st.size), '\0');
        size_t got = 0;
        // One call may return fewer bytes than asked for, so reading goes on until the buffer is
        // full, the entry ends (0) or an error comes (negative).
        while (got < text.size()) {
            const zip_int64_t n = zip_fread(in.get(), text.data() + got, text.size() - got);
            if (n < 0)
                fail(source, 0, std::string("is damaged (") + zip_file_strerror(in.get()) + ")");
            if (n == 0)
                break;
            got += size_t(n);
        }
        char extra = 0;
        // Reading past the stated size checks the entry's checksum and catches longer data.
        const zip_int64_t more = zip_fread(in.get(), &extra, 1);
        if (got != text.size() || more != 0)
            fail(source, 0,
                 more < 0 ? std::string("is damaged (") + zip_file_strerror(in.get()) + ")"
                          : std::string("does not hold the size its entry states"));
        files[name] = std::move(text);
    }
    return files;
}

// Goes by the first four bytes, not by the extension: "PK" 3 4 starts an archive with entries,
// "PK" 5 6 an empty one. An empty archive thus reaches read_zip too, and is then refused for
// lacking Parameters.txt.
bool is_zip_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && magic[0] == 'P' && magic[1] == 'K' &&
           ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
}

} // namespace

// Millimetres per unit: 100 mil are 100 * 0.0254 = 2.54 mm. The names are case-sensitive, and 0
// stands for an unknown unit, which parse_parameters_3d turns into an error.
double unit_scale_3d(const std::string& unit) {
    if (unit == "inch")
        return 25.4;
    if (unit == "mil")
        return 0.0254;
    if (unit == "cm")
        return 10.0;
    if (unit == "mm")
        return 1.0;
    if (unit == "micron")
        return 0.001;
    return 0;
}

// The meaning of a line depends on its position alone: version, unit, board thickness, copper
// thickness, title, size. All six must be present, though title and size may be blank; further
// lines are ignored. The unit must be read before the thicknesses, which are scaled by it.
void parse_parameters_3d(const std::string& text, const std::string& source, BOARD_3D& board) {
    const std::vector<std::string_view> lines = split_lines(text);
    auto line = [&](size_t n, const char* what) -> std::string {
        if (lines.size() < n)
            fail(source, 0,
                 std::string("ends before line ") + std::to_string(n) + " (" + what + ")");
        return std::string(trimmed(lines[n - 1]));
    };
    const std::string version = line(1, "the format version");
    if (version == "V1")
        board.version = 1;
    else if (version == "V2")
        board.version = 2;
    else
        fail(source, 1,
             "the format version is \"" + version.substr(0, 40) +
                 "\", this viewer reads V1 and V2");
    board.unit = line(2, "the unit name");
    const double scale = unit_scale_3d(board.unit);
    if (scale == 0)
        fail(source, 2,
             "the unit \"" + board.unit.substr(0, 40) + "\" is none of inch, mil, cm, mm, micron");
    for (int n : {3, 4}) {
        const std::string t =
            line(size_t(n), n == 3 ? "the board thickness" : "the copper thickness");
        // The whole line must be one number that isn't negative; 0 is accepted. With the unit
        // inch, "0.062" becomes 0.062 * 25.4 = 1.5748 mm.
        LINE_READER r{t};
        double v = 0;
        if (!r.number(v) || !r.at_end() || v < 0)
            fail(source, size_t(n), "\"" + t.substr(0, 40) + "\" is no thickness");
        (n == 3 ? board.thickness : board.copper_thickness) = v * scale;
    }
    board.title = line(5, "the job title");
    board.size_text = line(6, "the board size");
}

// Reads two sections, each closed by a line of asterisks: triangles, then edges that are chained
// into loops. The edges "0 0, 10 0", "10 0, 10 5", "10 5, 0 5" and "0 5, 0 0" give one loop of
// four corners, since the last edge ends on the first corner and adds none. A blank line inside
// either section is an error.
LAYER_3D parse_layer_file_3d(const std::string& name, const std::string& text,
                             const std::string& source, double scale) {
    LAYER_3D layer;
    layer.name = name;
    const std::vector<std::string_view> lines = split_lines(text);
    size_t n = 0;
    // Triangles up to the first line of asterisks.
    for (;; ++n) {
        if (n == lines.size())
            fail(source, 0, "the file ends before the line of asterisks after the triangles");
        const std::string_view l = trimmed(lines[n]);
        if (l == k_separator)
            break;
        LINE_READER r{l};
        TRIANGLE_2D t;
        if (!r.point(t.p[0], scale) || !r.comma() || !r.point(t.p[1], scale) || !r.comma() ||
            !r.point(t.p[2], scale) || !r.at_end())
            fail(source, n + 1,
                 "expected a triangle \"x1 y1, x2 y2, x3 y3\", found \"" +
                     std::string(l.substr(0, 60)) + "\"");
        layer.triangles.push_back(t);
    }
    // Edges that join into closed polygons, up to the second line of asterisks.
    LOOP_2D loop;
    POINT_2D last;
    // The two flags allow exactly one closed polygon between "VB" and "VE": in_via is set by "VB",
    // via_closed once the polygon is complete, and "VE" needs both and clears both.
    bool in_via = false;     // after "VB", before its "VE"
    bool via_closed = false; // the via hole is complete, "VE" expected
    for (++n;; ++n) {
        if (n == lines.size())
            fail(source, 0, "the file ends before the closing line of asterisks");
        const std::string_view l = trimmed(lines[n]);
        if (l == k_separator)
            break;
        if (l == "VB") {
            if (!loop.points.empty() || in_via)
                fail(source, n + 1, "\"VB\" inside a polygon or after another \"VB\"");
            in_via = true;
            via_closed = false;
            continue;
        }
        if (l == "VE") {
            if (!in_via || !via_closed)
                fail(source, n + 1, "\"VE\" without a complete hole after \"VB\"");
            in_via = via_closed = false;
            continue;
        }
        if (via_closed)
            fail(source, n + 1, "the hole after \"VB\" is not ended by \"VE\"");
        LINE_READER r{l};
        POINT_2D a, b;
        if (!r.point(a, scale) || !r.comma() || !r.point(b, scale) || !r.at_end())
            fail(source, n + 1,
                 "expected an edge \"x1 y1, x2 y2\", found \"" + std::string(l.substr(0, 60)) +
                     "\"");
        // Only a polygon's first edge adds its start; later edges add their ends. Comparing
        // doubles exactly works here because equal coordinate texts are parsed and scaled alike
        // and give equal values.
        if (loop.points.empty()) {
            loop.points.push_back(a);
        } else if (a.x != last.x || a.y != last.y) {
            fail(source, n + 1, "the edge does not start where the edge before it ends");
        }
        last = b;
        const POINT_2D& first = loop.points.front();
        if (b.x == first.x && b.y == first.y) {
            loop.via = in_via;
            layer.loops.push_back(std::move(loop));
            // A moved-from loop has no guaranteed content, while the next edge relies on points
            // being empty to start a new polygon.
            loop = LOOP_2D();
            if (in_via)
                via_closed = true;
        } else {
            loop.points.push_back(b);
        }
    }
    // Here n still stands on the closing asterisks, so the message names that line.
    if (!loop.points.empty())
        fail(source, n + 1, "the last polygon is not closed before the line of asterisks");
    if (in_via)
        fail(source, n + 1, "\"VB\" is not ended by \"VE\"");
    for (++n; n < lines.size(); ++n)
        if (!trimmed(lines[n]).empty())
            fail(source, n + 1, "text after the closing line of asterisks");
    return layer;
}

// Needs Parameters.txt and BOL.txt; the other layers are optional and are simply left out when
// absent. The source helper builds the name for messages: "job.zip: CPU.txt" for an archive, the
// joined path for a folder.
BOARD_3D board_from_files_3d(const FILES_3D& files, const std::string& where) {
    auto source = [&](const std::string& name) {
        return fs::path(where).extension() == ".zip" || !fs::is_directory(where)
                   ? where + ": " + name
                   : (fs::path(where) / name).string();
    };
    BOARD_3D board;
    const auto params = files.find(k_parameters);
    if (params == files.end())
        fail(where, 0, "holds no Parameters.txt: this is no 3-D board data");
    parse_parameters_3d(params->second, source(k_parameters), board);
    if (!files.count("BOL.txt"))
        fail(where, 0, "holds no BOL.txt (the board body)");
    const double scale = unit_scale_3d(board.unit);
    // Walks the fixed name list instead of the map, so the layers come out in that list's order
    // whatever order the files were found in.
    for (const char* n : k_layer_names_3d) {
        const std::string file = std::string(n) + ".txt";
        const auto it = files.find(file);
        if (it != files.end())
            board.layers.push_back(parse_layer_file_3d(n, it->second, source(file), scale));
    }
    return board;
}

// Accepts a folder, a zip file, or any one known file of a folder, in which case the whole folder
// is read: "job/CPU.txt" loads everything in "job". The zip test comes before the name test, so
// content outranks the file's name.
BOARD_3D read_board_3d(const std::string& path) {
    std::error_code ec;
    const fs::path p(path);
    if (!fs::exists(p, ec))
        fail(path, 0, "does not exist");
    if (fs::is_directory(p, ec))
        return board_from_files_3d(read_folder(p), path);
    if (!fs::is_regular_file(p, ec))
        fail(path, 0, "is neither a folder of 3-D data nor a zip file of it");
    if (is_zip_file(p))
        return board_from_files_3d(read_zip(path), path);
    if (!known_file_name(p.filename().string()).empty()) {
        // A bare file name has no parent path, and an empty path can't be listed, so the current
        // folder is named outright.
        const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
        return board_from_files_3d(read_folder(folder), folder.string());
    }
    fail(path, 0, "is neither a folder of 3-D data nor a zip file of it");
}
