#include "importers/dxf_groups.h"

#include <dxflib/dl_creationinterface.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <sstream>
#include <streambuf>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The longest line one read gives, as dxflib reads with a buffer of 1024 characters.
constexpr size_t k_line_chunk = 1023;

// An entity type no DXF file uses: the parser ends the entity before it and skips its groups.
const std::string k_entity_read_here = "QUILLON-ENTITY-READ-HERE";

// The entity kinds that make up most of a large drawing (points, lines, arcs, circles,
// lightweight polylines, inserts and hatches) are read here from the groups and handed to the
// reader as dxflib hands them: the same attributes, extrusion, data records and calls in the same
// order, with the library's defaults for missing groups and its last-value-wins rule for repeated
// ones. Every other group goes to dxflib's own parser.
class FAST_ENTITIES {
public:
    enum KIND { none, point, line, arc, circle, lwpolyline, insert, hatch };

    static KIND kind_of(std::string_view type) {
        if (type == "LWPOLYLINE")
            return lwpolyline;
        if (type == "INSERT")
            return insert;
        if (type == "LINE")
            return line;
        if (type == "ARC")
            return arc;
        if (type == "CIRCLE")
            return circle;
        if (type == "POINT")
            return point;
        if (type == "HATCH")
            return hatch;
        return none;
    }

    KIND kind() const { return kind_; }

    void start(KIND kind) {
        kind_ = kind;
        first_loop_ = true;
        edge_ = fresh_edge();
        if (++generation_ == 0) {
            stamp_.fill(0);
            generation_ = 1;
        }
    }

    // A group of the entity being read (not its code 0).
    void add(unsigned code, std::string_view value) {
        // Extended data (1000-1071) is the library's own, codes past its table are dropped.
        if (code >= 1000)
            return;
        if (kind_ == lwpolyline &&
            (code == 90 || code == 10 || code == 20 || code == 30 || code == 42))
            lw_vertex_group(code, value);
        if (kind_ == hatch)
            hatch_group(code, value);
        value_[code] = value;
        stamp_[code] = generation_;
    }

    // The entity is complete (ended by a group of code 0 or 9): the reader gets it.
    void emit(DL_CreationInterface& reader, unsigned ending_code) {
        const KIND kind = kind_;
        kind_ = none;
        int width = -1;
        if (has(39) && !has(370))
            width = integer(39, -1);
        else if (has(370))
            width = integer(370, -1);
        DL_Attributes attributes(text(8, "0"), integer(62, 256), integer(420, -1), width,
                                 text(6, "BYLAYER"), handle());
        attributes.setInPaperSpace(integer(67, 0) != 0);
        attributes.setLinetypeScale(real(48, 1.0));
        reader.setAttributes(attributes);
        reader.setExtrusion(real(210, 0.0), real(220, 0.0), real(230, 1.0),
                            real(kind == lwpolyline ? 38 : 30, 0.0));
        switch (kind) {
        case point:
            reader.addPoint(DL_PointData(real(10, 0), real(20, 0), real(30, 0)));
            break;
        case line:
            reader.addLine(DL_LineData(real(10, 0), real(20, 0), real(30, 0), real(11, 0),
                                       real(21, 0), real(31, 0)));
            break;
        case arc:
            reader.addArc(DL_ArcData(real(10, 0), real(20, 0), real(30, 0), real(40, 0),
                                     real(50, 0), real(51, 0)));
            break;
        case circle:
            reader.addCircle(DL_CircleData(real(10, 0), real(20, 0), real(30, 0), real(40, 0)));
            break;
        case lwpolyline: {
            reader.addPolyline(
                DL_PolylineData(lw_max_, integer(71, 0), integer(72, 0), integer(70, 0)));
            lw_max_ = std::min(lw_max_, lw_index_ + 1);
            for (int i = 0; i < lw_max_; ++i) {
                const double* v = &lw_vertices_[size_t(i) * 4];
                reader.addVertex(DL_VertexData(v[0], v[1], v[2], v[3]));
            }
            reader.endEntity();
            break;
        }
        case hatch:
            // dxflib completes a hatch only at a group of code 0; its loops last until the
            // next hatch's first loop.
            if (ending_code != 0)
                break;
            add_hatch_edge();
            reader.addHatch(DL_HatchData(integer(91, 1), integer(70, 0) != 0, real(41, 1.0),
                                         real(52, 0.0), text(2, "")));
            for (const std::vector<DL_HatchEdgeData>& loop : loops_) {
                reader.addHatchLoop(DL_HatchLoopData(int(loop.size())));
                for (const DL_HatchEdgeData& e : loop)
                    reader.addHatchEdge(e);
            }
            reader.endEntity();
            break;
        case insert: {
            const std::string name = text(2, "");
            if (name.empty())
                break;
            reader.addInsert(DL_InsertData(name, real(10, 0), real(20, 0), real(30, 0), real(41, 1),
                                           real(42, 1), real(43, 1), real(50, 0), integer(70, 1),
                                           integer(71, 1), real(44, 0), real(45, 0)));
            break;
        }
        case none:
            break;
        }
        reader.endSection();
    }

private:
    bool has(unsigned code) const { return stamp_[code] == generation_; }
    double real(unsigned code, double fallback) const {
        return has(code) ? dxf_real(value_[code]) : fallback;
    }
    int integer(unsigned code, int fallback) const {
        return has(code) ? dxf_int(value_[code]) : fallback;
    }
    // The handle is hexadecimal.
    int handle() const {
        return has(5) ? static_cast<int>(std::strtol(std::string(value_[5]).c_str(), nullptr, 16))
                      : -1;
    }
    std::string text(unsigned code, const char* fallback) const {
        return has(code) ? std::string(value_[code]) : std::string(fallback);
    }

    // The vertex table of a lightweight polyline: its size comes from group 90 and, as in
    // dxflib, lasts into the next polyline that has none.
    void lw_vertex_group(unsigned code, std::string_view value) {
        if (code == 90) {
            lw_max_ = dxf_int(value);
            if (lw_max_ > 0)
                lw_vertices_.assign(size_t(lw_max_) * 4, 0.0);
            lw_index_ = -1;
            return;
        }
        if (lw_index_ < lw_max_ - 1 && code == 10)
            ++lw_index_;
        if (lw_index_ < 0 || lw_index_ >= lw_max_ || size_t(lw_index_) * 4 >= lw_vertices_.size())
            return;
        const size_t slot = code == 42 ? 3 : code / 10 - 1;
        lw_vertices_[size_t(lw_index_) * 4 + slot] = dxf_real(value);
    }

    static DL_HatchEdgeData fresh_edge() {
        DL_HatchEdgeData e;
        // Fields the library leaves unset.
        e.type = -1;
        e.cx = e.cy = e.radius = e.angle1 = e.angle2 = e.mx = e.my = e.ratio = 0;
        e.ccw = e.rational = e.periodic = false;
        e.degree = e.nKnots = e.nControl = e.nFit = 0;
        e.startTangentX = e.startTangentY = e.endTangentX = e.endTangentY = 0;
        return e;
    }

    void add_hatch_edge() {
        if (!edge_.defined)
            return;
        if (!loops_.empty())
            loops_.back().push_back(std::move(edge_));
        edge_ = fresh_edge();
    }

    // A group of a hatch, as dxflib's hatch handler reads it: loops (92, 93), edge types (72 and
    // the codes that end an edge), polyline paths when the last path flag (92) has bit 2, and
    // line, arc, elliptic arc and spline edges otherwise.
    void hatch_group(unsigned code, std::string_view value) {
        if (code == 92 || code == 93) {
            if (first_loop_) {
                loops_.clear();
                first_loop_ = false;
            }
            if ((code == 92 && (dxf_int(value) & 2) == 2) || code == 93) {
                add_hatch_edge();
                loops_.emplace_back();
            }
            return;
        }
        const bool polyline = (integer(92, 0) & 2) == 2;
        if (code == 72 || code == 78 || code == 98) {
            if (code != 72 || !polyline)
                add_hatch_edge();
            edge_.type = dxf_int(value);
            return;
        }
        DL_HatchEdgeData& e = edge_;
        if (polyline) {
            if (code == 10) {
                e.type = 0;
                e.vertices.push_back({dxf_real(value)});
            } else if ((code == 20 || code == 42) && !e.vertices.empty()) {
                e.vertices.back().push_back(dxf_real(value));
                e.defined = true;
            }
            return;
        }
        switch (e.type) {
        case 1:
            if (code == 10)
                e.x1 = dxf_real(value);
            else if (code == 20)
                e.y1 = dxf_real(value);
            else if (code == 11)
                e.x2 = dxf_real(value);
            else if (code == 21) {
                e.y2 = dxf_real(value);
                e.defined = true;
            }
            break;
        case 2:
        case 3:
            if (code == 10)
                e.cx = dxf_real(value);
            else if (code == 20)
                e.cy = dxf_real(value);
            else if (code == 40 && e.type == 2)
                e.radius = dxf_real(value);
            else if (code == 11 && e.type == 3)
                e.mx = dxf_real(value);
            else if (code == 21 && e.type == 3)
                e.my = dxf_real(value);
            else if (code == 40)
                e.ratio = dxf_real(value);
            else if (code == 50)
                e.angle1 = dxf_real(value) / 360.0 * 2 * M_PI;
            else if (code == 51)
                e.angle2 = dxf_real(value) / 360.0 * 2 * M_PI;
            else if (code == 73) {
                e.ccw = dxf_int(value) != 0;
                e.defined = true;
            }
            break;
        case 4:
            switch (code) {
            case 94:
                e.degree = unsigned(dxf_int(value));
                break;
            case 73:
                e.rational = dxf_int(value) != 0;
                break;
            case 74:
                e.periodic = dxf_int(value) != 0;
                break;
            case 95:
                e.nKnots = unsigned(dxf_int(value));
                break;
            case 96:
                e.nControl = unsigned(dxf_int(value));
                break;
            case 97:
                e.nFit = unsigned(dxf_int(value));
                break;
            case 40:
                if (e.knots.size() < e.nKnots)
                    e.knots.push_back(dxf_real(value));
                break;
            case 10:
                if (e.controlPoints.size() < e.nControl)
                    e.controlPoints.push_back({dxf_real(value)});
                break;
            case 20:
                if (!e.controlPoints.empty() && e.controlPoints.back().size() == 1)
                    e.controlPoints.back().push_back(dxf_real(value));
                e.defined = true;
                break;
            case 42:
                if (e.weights.size() < e.nControl)
                    e.weights.push_back(dxf_real(value));
                break;
            case 11:
                if (e.fitPoints.size() < e.nFit)
                    e.fitPoints.push_back({dxf_real(value)});
                break;
            case 21:
                if (!e.fitPoints.empty() && e.fitPoints.back().size() == 1)
                    e.fitPoints.back().push_back(dxf_real(value));
                e.defined = true;
                break;
            case 12:
                e.startTangentX = dxf_real(value);
                break;
            case 22:
                e.startTangentY = dxf_real(value);
                break;
            case 13:
                e.endTangentX = dxf_real(value);
                break;
            case 23:
                e.endTangentY = dxf_real(value);
                break;
            }
            break;
        default:
            break;
        }
    }

    KIND kind_ = none;
    bool first_loop_ = true;
    DL_HatchEdgeData edge_ = fresh_edge();
    std::vector<std::vector<DL_HatchEdgeData>> loops_;
    std::array<std::string_view, 1000> value_{};
    std::array<uint32_t, 1000> stamp_{};
    uint32_t generation_ = 0;
    std::vector<double> lw_vertices_;
    int lw_max_ = 0;
    int lw_index_ = -1;
};

// Serves one group at a time to dxflib's stream reader.
class GROUP_BUFFER : public std::streambuf {
public:
    void serve(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
};

} // namespace

namespace {

// dxflib's parser keeps its reading state (the current entity's type, the first-call flag) in
// members its constructor leaves unset: only its whole-stream reader sets them before it reads.
// Groups are fed here one at a time, so the parser is made in zeroed memory: the entity type
// starts as "none" (0) whatever the heap held before, and no phantom entity is ended at the
// first 0 group.
struct ZEROED_DXF_DELETE {
    void operator()(DL_Dxf* dxf) const {
        dxf->~DL_Dxf();
        ::operator delete(static_cast<void*>(dxf));
    }
};

std::unique_ptr<DL_Dxf, ZEROED_DXF_DELETE> zeroed_dxf_parser() {
    void* memory = ::operator new(sizeof(DL_Dxf));
    std::memset(memory, 0, sizeof(DL_Dxf));
    try {
        return std::unique_ptr<DL_Dxf, ZEROED_DXF_DELETE>(new (memory) DL_Dxf);
    } catch (...) {
        ::operator delete(memory);
        throw;
    }
}

} // namespace

void read_dxf_groups(DXF_GROUPS& groups, DL_CreationInterface& reader) {
    auto dxf = zeroed_dxf_parser();
    auto fast = std::make_unique<FAST_ENTITIES>();
    // dxflib's parser reads the values through its own members, which only its reading loop
    // sets: it gets each of its groups through a stream of that one group.
    GROUP_BUFFER buffer;
    std::istream stream(&buffer);
    std::string text;
    std::string served;
    auto parse = [&](unsigned code, const std::string& value) {
        served.assign(std::to_string(int(code)));
        served += '\n';
        served += value;
        served += '\n';
        buffer.serve(served);
        stream.clear();
        dxf->readDxfGroups(stream, &reader);
    };
    unsigned code = 0;
    std::string_view value;
    while (groups.next(code, value)) {
        text.assign(value);
        reader.processCodeValuePair(code, text);
        const bool starts = code == 0 || code == 9;
        if (fast->kind() != FAST_ENTITIES::none) {
            if (!starts) {
                fast->add(code, value);
                continue;
            }
            fast->emit(reader, code);
        }
        if (code == 0) {
            const FAST_ENTITIES::KIND kind = FAST_ENTITIES::kind_of(value);
            if (kind != FAST_ENTITIES::none) {
                // The parser ends the entity before and then skips to the next one.
                parse(0, k_entity_read_here);
                fast->start(kind);
                continue;
            }
        }
        parse(code, text);
    }
    // As in dxflib, an entity that no further group ends is left out.
}

bool DXF_GROUPS::load(const char* path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file)
        return false;
    std::string data;
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        data.append(buffer, n);
    if (std::ferror(file.get()))
        return false;
    assign(std::move(data));
    return true;
}

void DXF_GROUPS::assign(std::string text) {
    data_ = std::move(text);
    pos_ = 0;
    at_end_ = false;
    done_ = false;
    code_line_ = {};
    value_line_ = {};
}

bool DXF_GROUPS::read_line(std::string_view& line, bool strip_blanks) {
    if (at_end_) {
        line = {};
        return false;
    }
    if (pos_ >= data_.size()) {
        // The read past the end finds nothing and leaves the line as it was.
        at_end_ = true;
        return true;
    }
    const size_t start = pos_;
    const size_t limit = std::min(data_.size(), start + k_line_chunk);
    const size_t lf = data_.find('\n', start);
    size_t end = 0;
    if (lf != std::string::npos && lf < limit) {
        end = lf + 1;
    } else {
        end = limit;
        // A short last line without its LF reads up to the end of the file.
        if (end == data_.size() && end - start < k_line_chunk)
            at_end_ = true;
    }
    pos_ = end;
    std::string_view text(data_.data() + start, end - start);
    if (text.empty() || text[0] == '\0')
        return true;
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    while (!text.empty()) {
        const char c = text.back();
        if (c == '\n' || c == '\r' || (strip_blanks && (c == ' ' || c == '\t')))
            text.remove_suffix(1);
        else
            break;
    }
    if (strip_blanks)
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
    line = text;
    return true;
}

bool DXF_GROUPS::next(unsigned& code, std::string_view& value) {
    while (!done_) {
        const bool both = read_line(code_line_, true) && read_line(value_line_, false);
        // The reading loop stops once a read met the end of the file.
        if (at_end_)
            done_ = true;
        if (both) {
            code = static_cast<unsigned>(dxf_int(code_line_));
            value = value_line_;
            return true;
        }
    }
    return false;
}

double dxf_real(std::string_view text) {
    // Plain decimal text (an optional minus, digits, a point, an exponent) converts directly;
    // from_chars rounds as the stream does.
    if (!text.empty()) {
        const char c = text.front();
        bool plain = (c >= '0' && c <= '9') || c == '-' || c == '.';
        for (const char d : text)
            plain = plain && ((d >= '0' && d <= '9') || d == '.' || d == '-' || d == '+' ||
                              d == 'e' || d == 'E');
        if (plain) {
            double v = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), v,
                                           std::chars_format::general);
            if (r.ec == std::errc() && r.ptr == text.data() + text.size())
                return v;
        }
    }
    // Anything else the way dxflib reads it: commas as points, then the stream's reading.
    std::string s(text);
    for (char& ch : s)
        if (ch == ',')
            ch = '.';
    std::istringstream in(s);
    double v = 0;
    in >> v;
    return v;
}

int dxf_int(std::string_view text) {
    // Up to nine plain digits, perhaps after a minus (every group code): read directly.
    const bool minus = !text.empty() && text.front() == '-';
    const std::string_view digits = minus ? text.substr(1) : text;
    if (!digits.empty() && digits.size() <= 9 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int v = 0;
        for (const char c : digits)
            v = v * 10 + (c - '0');
        return minus ? -v : v;
    }
    char small[64];
    if (text.size() < sizeof small) {
        text.copy(small, text.size());
        small[text.size()] = '\0';
        return static_cast<int>(std::strtol(small, nullptr, 10));
    }
    const std::string s(text);
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}
