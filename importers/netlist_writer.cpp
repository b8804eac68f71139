#include "importers/netlist_writer.h"

#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// A database length in file units (0.0001 inch or 0.001 mm in the job's own system).
long long file_units(int32_t v) {
    const double f = double(v) / RESOLUTION;
    return f < 0 ? -(long long)std::floor(-f + 0.5) : (long long)std::floor(f + 0.5);
}

// Places text at a 1-based column of an 80-column record.
void put(std::string& record, int column, const std::string& text) {
    const size_t at = size_t(column - 1);
    if (record.size() < at + text.size())
        record.resize(at + text.size(), ' ');
    record.replace(at, text.size(), text);
}

struct Writer {
    std::string out;
    std::map<CString, CString> long_names; // net -> NNAME token
    std::map<std::string, int> unnamed;    // features without a component, by kind
    CString problem;

    void line(std::string record) {
        while (!record.empty() && record.back() == ' ')
            record.pop_back();
        out += record;
        out += '\n';
    }

    // The net field text: "N/C" for none, the name when it fits, else its NNAME token.
    CString net_field(const CString& net) {
        if (net.IsEmpty())
            return "N/C";
        if (net.GetLength() <= 14)
            return net;
        auto it = long_names.find(net);
        return it == long_names.end() ? CString("N/C") : it->second;
    }

    // "%c%0*lld" with a sign for coordinates; false when the value needs more digits.
    bool number(std::string& record, int column, long long v, int digits, bool sign,
                const char* what) {
        const long long limit = (long long)std::pow(10.0, digits);
        if (!sign && v < 0)
            v = -v;
        if ((v < 0 ? -v : v) >= limit) {
            problem.Format("%s %lld does not fit the %d-digit field of the IPC-D-356 record", what,
                           v, digits);
            return false;
        }
        char text[32];
        if (sign)
            snprintf(text, sizeof text, "%c%0*lld", v < 0 ? '-' : '+', digits, v < 0 ? -v : v);
        else
            snprintf(text, sizeof text, "%0*lld", digits, v);
        put(record, column, text);
        return true;
    }

    bool pad(const NETLIST_PAD& p) {
        std::string r(80, ' ');
        const bool via = p.via_second > 0;
        const char* code = via ? "307" : p.hole > 0 || p.access == 0 ? "317" : "327";
        put(r, 1, code);
        put(r, 4, net_field(p.net).Left(14).GetString());
        // Every test record names its feature "reference-pin" (the '-' in column 27 is part of
        // the record, and readers key the feature by the pair): a feature without a component
        // is named after what it is, "VIA" for a plated hole, "HOLE" for an unplated one, "PAD"
        // for a surface pad, numbered in file order.
        if (!p.reference.IsEmpty()) {
            put(r, 21, p.reference.Left(6).GetString());
            put(r, 28, p.pin.Left(4).GetString());
        } else {
            const char* kind = via || (p.hole > 0 && p.plated) ? "VIA"
                               : p.hole > 0                    ? "HOLE"
                                                               : "PAD";
            const int k = unnamed[kind]++;
            // Four digits of pin number; past 9999 the reference takes a block number.
            std::string reference = kind;
            if (k >= 9999)
                reference += std::to_string(k / 9999);
            put(r, 21, reference.substr(0, 6));
            put(r, 28, std::to_string(k % 9999 + 1));
        }
        put(r, 27, "-");
        if (p.mid_point)
            put(r, 32, "M");
        if (p.hole > 0) {
            put(r, 33, "D");
            if (!number(r, 34, file_units(p.hole), 4, false, "Hole diameter"))
                return false;
            put(r, 38, p.plated ? "P" : "U");
        }
        put(r, 39, "A");
        if (!number(r, 40, p.access, 2, false, "Access"))
            return false;
        // Letter, then the value: the position, then the feature size.
        const struct {
            int column;
            const char* letter;
            int32_t value;
            int digits;
            bool sign;
            const char* what;
        } fields[] = {{42, "X", p.x, 6, true, "X"},
                      {50, "Y", p.y, 6, true, "Y"},
                      {58, "X", p.size_x, 4, false, "Feature size"},
                      {63, "Y", p.size_y, 4, false, "Feature size"}};
        // The feature size, rotation and soldermask fields are always written: readers expect
        // the whole record. A hole without a land of its own has the hole's size.
        const bool sized = p.size_x > 0;
        const int32_t size_x = sized ? p.size_x : std::max<int32_t>(p.hole, 0);
        const int32_t size_y = sized ? p.size_y : 0;
        const int32_t values[] = {p.x, p.y, size_x, size_y};
        for (size_t k = 0; k < 4; ++k) {
            const auto& f = fields[k];
            put(r, f.column, f.letter);
            if (!number(r, f.column + 1, file_units(values[k]), f.digits, f.sign, f.what))
                return false;
        }
        put(r, 68, "R");
        if (!number(r, 69, sized ? ((p.rotation % 360) + 360) % 360 : 0, 3, false, "Rotation"))
            return false;
        // A test point is reached through the mask: open on the side of its access (S2: mask on
        // the secondary side only, S1: on the primary side only), on both for a through feature.
        put(r, 73, p.access == 0 || via ? "S0" : p.access == 1 ? "S2" : "S1");
        if (via) {
            char layers[16];
            snprintf(layers, sizeof layers, "L%02dL%02d", p.via_first, p.via_second);
            put(r, 75, layers);
        }
        line(r);
        return true;
    }

    bool conductor(const NETLIST_CONDUCTOR& c) {
        if (c.points.size() < 2)
            return true;
        if (c.layer < 1 || c.layer > 255) {
            problem.Format("Conductor layer %d is not between 1 and 255", c.layer);
            return false;
        }
        std::string r(80, ' ');
        put(r, 1, "378");
        put(r, 4, net_field(c.net).Left(14).GetString());
        char head[32];
        snprintf(head, sizeof head, "L%02d", c.layer);
        put(r, 19, head);
        snprintf(head, sizeof head, "X%04lld", std::llabs(file_units(c.width)));
        put(r, 23, head);
        size_t column = 23 + strlen(head) + 1;
        for (const auto& [px, py] : c.points) {
            char point[40];
            snprintf(point, sizeof point, "X%lldY%lld", file_units(px), file_units(py));
            if (std::llabs(file_units(px)) > 999999999 || std::llabs(file_units(py)) > 999999999) {
                problem.Format("Conductor point %s does not fit the IPC-D-356 record", point);
                return false;
            }
            if (column + strlen(point) - 1 > 80) {
                line(r);
                r.assign(80, ' ');
                put(r, 1, "078");
                column = 5;
            }
            put(r, int(column), point);
            column += strlen(point) + 1;
        }
        line(r);
        return true;
    }
};

} // namespace

bool netlist_file_text(const NETLIST_FILE& file, CString& text) {
    Writer w;
    w.line("C  " + std::string(file.title.GetString()));
    w.line(METRIC_UNITS ? "P  UNITS CUST 1" : "P  UNITS CUST 0");
    auto name_long = [&](const CString& net) {
        if (net.GetLength() > 14 && !w.long_names.count(net)) {
            CString token;
            token.Format("NNAME%d", int(w.long_names.size()) + 1);
            w.long_names[net] = token;
            w.line("P  " + std::string(token.GetString()) + "     " + net.GetString());
        }
    };
    for (const NETLIST_PAD& p : file.pads)
        name_long(p.net);
    for (const NETLIST_CONDUCTOR& c : file.conductors)
        name_long(c.net);
    if (w.long_names.size() > 99999) {
        show_error("Can't write the netlist: more than 99999 long net names");
        return false;
    }
    for (const NETLIST_PAD& p : file.pads)
        if (!w.pad(p)) {
            show_error("Can't write the netlist: %s", w.problem.GetString());
            return false;
        }
    for (const NETLIST_CONDUCTOR& c : file.conductors)
        if (!w.conductor(c)) {
            show_error("Can't write the netlist: %s", w.problem.GetString());
            return false;
        }
    w.line("999");
    text = CString(w.out.c_str());
    return true;
}

bool write_netlist_file(const char* path, const NETLIST_FILE& file) {
    CString text;
    if (!netlist_file_text(file, text))
        return false;
    return write_text_file(path, text.GetString());
}
