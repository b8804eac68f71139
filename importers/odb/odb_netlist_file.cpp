/*
 * Turns netlist text into an ODB_NETLIST in a single pass, choosing the treatment of each trimmed
 * line by its first characters. Coordinates stay in the file's own units and names stay apart from
 * points, so unit and name lines may come before or after the points they concern. A short point
 * line ends the read with an exception, while a faulty name line goes to the warning callback.
 */
#include "importers/odb/odb_netlist_file.h"

#include "foundation/StringUtil.h"
#include "foundation/c_number.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Only the space character separates items, and two in a row give an empty item that counts as a
// column. The space added to the line flushes the last item.
std::vector<std::string> split_blanks(const std::string& line) {
    std::vector<std::string> items;
    std::string item;
    for (char c : line + " ") {
        if (c == ' ') {
            items.push_back(trim_std_string(item));
            item.clear();
        } else {
            item += c;
        }
    }
    return items;
}

// The longest leading decimal integer or real of an item, 0 when it does not begin with one.
int32_t leading_int(const std::string& s) {
    return c_atoi(s.c_str());
}
double leading_real(const std::string& s) {
    const char* end = nullptr;
    // Overflow to infinity and NaN also become 0, so callers get finite values only.
    const double v = c_strtod(s.c_str(), &end);
    return end == s.c_str() || !std::isfinite(v) ? 0.0 : v;
}

} // namespace

ODB_NETLIST read_odb_netlist(const std::string& text, const ODB_NETLIST_WARNING& warning) {
    ODB_NETLIST out;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = trim_std_string(raw);
        if (line.empty())
            continue;
        const unsigned char first = static_cast<unsigned char>(line[0]);
        if (std::isdigit(first)) {
            const std::vector<std::string> items = split_blanks(line);
            const double size = items.size() > 1 ? leading_real(items[1]) : 0.0;
            // A zero size means two more numbers precede the flag: "12 0 1.5 2.5 T 0.3 0.4 m"
            // needs 8 items and has its flag at index 7. With a nonzero size the flag is at index
            // 5.
            const size_t needed = size == 0.0 ? 8 : 7;
            if (items.size() < needed)
                throw ODB_NETLIST_ERROR("Incorrect line in netlist file:\n" + line);
            ODBNetpoint p;
            p.net = leading_int(items[0]);
            p.size = size;
            p.x = leading_real(items[2]);
            p.y = leading_real(items[3]);
            const char side = items[4].empty() ? '\0' : items[4][0];
            p.side = side == 'T' ? 1 : side == 'D' ? 2 : side == 'B' ? 3 : 0;
            if (!p.side)
                continue;
            size_t flag = 5;
            if (size == 0.0) {
                p.extra1 = leading_real(items[5]);
                p.extra2 = leading_real(items[6]);
                flag = 7;
            }
            p.mark = !items[flag].empty() && items[flag][0] == 'm' ? 1 : 0;
            out.points.push_back(p);
        } else if (first == '$') {
            const size_t blank = line.find(' ');
            if (blank == std::string::npos) {
                warning("Incorrect netname line:\n", line);
                continue;
            }
            const std::string index = line.substr(1, blank - 1);
            // At most nine digits are accepted, so the largest index, 999999999, fits an int.
            bool digits = !index.empty() && index.size() < 10;
            for (char c : index)
                digits = digits && c >= '0' && c <= '9';
            if (!digits) {
                warning("Netname index is not integer:\n", line);
                continue;
            }
            // The name is everything after the first blank, inner blanks included; a repeated
            // index replaces the earlier name.
            out.names[c_atoi(index.c_str())] = line.substr(blank + 1);
        } else if (line.rfind("UNITS", 0) == 0) {
            const size_t eq = line.find('=');
            out.metric = eq != std::string::npos && eq + 1 < line.size() &&
                         (line[eq + 1] == 'M' || line[eq + 1] == 'm');
        }
    }
    return out;
}
