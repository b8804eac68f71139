/*
 * Parses a feature file in one forward pass, with one line cursor shared by all levels. The main
 * loop takes a line that starts a record or bounds a surface; polygon and path records then pull
 * their own edge and hole lines from the same cursor, so each helper must consume exactly the
 * lines of its part or the next record starts in the wrong place. A record reaches the callback
 * once it is complete, so earlier records have been delivered when a later line throws.
 */
#include "importers/odb/neutral_features.h"

#include "foundation/StringUtil.h"
#include "foundation/c_number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

std::vector<std::string> items_of(const std::string& line) {
    std::vector<std::string> out;
    for (const CString& item : StringUtil::Split(CString(line.c_str()), ','))
        out.emplace_back(item.GetString());
    return out;
}

// Keeps references to the file name and the callback, so both must outlive the reader; the text is
// copied into the stream.
class Reader {
public:
    Reader(const std::string& text, const std::string& file,
           const std::function<void(const NEUTRAL_FEATURE&)>& take)
        : in_(text), file_(file), take_(take) {}

    void run() {
        std::string line;
        while (next(line)) {
            if (line.find("Surface") != std::string::npos) {
                surface_line(line);
                continue;
            }
            record(line);
        }
    }

private:
    std::istringstream in_;
    const std::string& file_;
    const std::function<void(const NEUTRAL_FEATURE&)>& take_;
    std::string line_;
    int number_ = 0;
    bool in_surface_ = false;
    bool surface_clear_ = false;
    // Counts surface starts and is never reset, so polygons of different surfaces keep different
    // numbers.
    int surfaces_ = 0;

    bool next(std::string& line) {
        std::string raw;
        while (std::getline(in_, raw)) {
            ++number_;
            line = trim_std_string(raw);
            if (!line.empty()) {
                line_ = line;
                return true;
            }
        }
        return false;
    }
    // Quotes the last non-blank line that next() read: inside a polygon that is the edge or hole
    // line, not the line that opened the record.
    [[noreturn]] void error(const std::string& why) const {
        throw NEUTRAL_SYNTAX_ERROR("Import neutral error: " + why + "\nFile: " + file_ +
                                   " line " + std::to_string(number_) + ": " + line_);
    }
    std::vector<std::string> need(const std::string& line, size_t minimum) const {
        std::vector<std::string> items = items_of(line);
        if (items.size() < minimum)
            error("Expected at least " + std::to_string(minimum) + " items");
        return items;
    }

    // A line with "Start" after its first character opens a surface, another one closes it. The
    // sign is the character directly before the word: "0,-Surface,Start" is clear, and without a
    // '-' the surface is dark.
    void surface_line(const std::string& line) {
        const size_t at = line.find("Surface");
        if (line.find("Start", 1) != std::string::npos) {
            in_surface_ = true;
            surface_clear_ = at > 0 && line[at - 1] == '-';
            ++surfaces_;
        } else {
            in_surface_ = false;
        }
    }

    // The index is not checked, so callers test the item count first.
    static double num(const std::vector<std::string>& items, size_t i) {
        return neutral_real_item(items[i]);
    }

    // `count` edge lines; closed outlines need at least 5 items a line.
    std::vector<NEUTRAL_EDGE> edges(long count) {
        // Nothing is reserved from `count`: the vector grows with the lines actually read, so a
        // count beyond the file's end fails without a large allocation.
        std::vector<NEUTRAL_EDGE> out;
        std::string line;
        for (long i = 0; i < count; ++i) {
            if (!next(line))
                error("Invalid polygon description");
            const std::vector<std::string> items = need(line, 5);
            NEUTRAL_EDGE e;
            if (items[0] == "Straight") {
                e.x1 = num(items, 1), e.y1 = num(items, 2), e.x2 = num(items, 3),
                e.y2 = num(items, 4);
            } else if (items[0] == "Arc") {
                // The common minimum of 5 covers a straight edge only; an arc also reads items 5
                // and 6.
                if (items.size() < 7)
                    error("Expected at least 7 items");
                e.arc = true;
                e.x1 = num(items, 1), e.y1 = num(items, 2), e.xm = num(items, 3),
                e.ym = num(items, 4), e.x2 = num(items, 5), e.y2 = num(items, 6);
            } else {
                error("Invalid polygons description");
            }
            out.push_back(e);
        }
        return out;
    }

    long edge_count(const std::string& item) const {
        // The first character is skipped unread, so "E4" gives 4; an item of one character or none
        // gives 0.
        const long n = item.size() > 1 ? c_atoi(item.c_str() + 1) : 0;
        if (n < 0 || n > 10000000)
            error("Invalid polygon description");
        return n;
    }

    // Called with the start line already split. It reads the outline's edges, then hole sections
    // until the end line, so an outline of 4 edges with one hole of 3 takes 4 + 1 + 3 + 1 further
    // lines.
    void polygon(NEUTRAL_FEATURE& f, const std::vector<std::string>& items) {
        if (items.size() < 6)
            error("Expected at least 6 items");
        if (items[2] != "Start")
            error("Invalid polygon description");
        const long n = edge_count(items[5]);
        if (n == 0)
            error("Polygon description has 0 edges");
        f.outline = edges(n);
        std::string line;
        for (;;) {
            if (!next(line) || line.find("Polygon") == std::string::npos)
                error("Missing \"Polygon\" delimiter line");
            const size_t at = line.find("Polygon");
            if (line.find("End", at) != std::string::npos)
                break;
            if (line.find("Hole", at) == std::string::npos)
                error("Expected \"Polygon, Hole\"");
            // Hole lines carry their count in item 4, one place earlier than the start line does.
            // A hole of 0 edges is dropped, where an outline of 0 is an error.
            const std::vector<std::string> hole = need(line, 5);
            const long h = edge_count(hole[4]);
            if (h > 0)
                f.holes.push_back(edges(h));
        }
    }

    // Reads edges until a line whose first item is "Path". Coordinates start at item 3 here, not
    // at item 1 as in polygon edges, hence the minimums of 7 and 9. A path closed at once leaves
    // the outline empty.
    void path(NEUTRAL_FEATURE& f) {
        std::string line;
        for (;;) {
            if (!next(line))
                error("Invalid syntax");
            const std::vector<std::string> items = need(line, 2);
            if (items[0] == "Path")
                return;
            NEUTRAL_EDGE e;
            e.arc = items[0] == "Arc";
            const size_t needed = e.arc ? 9 : 7;
            if (items.size() < needed)
                error("Expected at least " + std::to_string(needed) + " items");
            if (e.arc) {
                e.x1 = num(items, 3), e.y1 = num(items, 4), e.xm = num(items, 5),
                e.ym = num(items, 6), e.x2 = num(items, 7), e.y2 = num(items, 8);
            } else {
                e.x1 = num(items, 3), e.y1 = num(items, 4), e.x2 = num(items, 5),
                e.y2 = num(items, 6);
            }
            f.outline.push_back(e);
        }
    }

    void record(const std::string& line) {
        const std::vector<std::string> items = need(line, 5);
        NEUTRAL_FEATURE f;
        // Negative numbers and plain words both become 0, which means no net.
        f.net = std::max(0, std::atoi(items[0].c_str()));
        std::string keyword = items[1];
        if (!keyword.empty() && (keyword[0] == '+' || keyword[0] == '-')) {
            f.clear = keyword[0] == '-';
            keyword.erase(0, 1);
        }
        // The record does not keep which of the two words was used.
        if (keyword == "Pad" || keyword == "Hole") {
            f.kind = NEUTRAL_FEATURE_KIND::pad;
            f.symbol = items[2];
            f.numbers = {num(items, 3), num(items, 4)};
        } else if (keyword == "Straight") {
            if (items.size() < 7)
                error("Expected at least 7 items");
            f.kind = NEUTRAL_FEATURE_KIND::straight;
            f.symbol = items[2];
            for (size_t i = 3; i <= 6; ++i)
                f.numbers.push_back(num(items, i));
        } else if (keyword == "Arc") {
            if (items.size() < 9)
                error("Expected at least 9 items");
            f.kind = NEUTRAL_FEATURE_KIND::arc;
            f.symbol = items[2];
            for (size_t i = 3; i <= 8; ++i)
                f.numbers.push_back(num(items, i));
        } else if (keyword == "Polygon") {
            f.kind = NEUTRAL_FEATURE_KIND::polygon;
            polygon(f, items);
            // Inside a surface the surface's polarity replaces the sign of the polygon's own
            // keyword: "-Polygon" in a dark surface comes out dark.
            if (in_surface_) {
                f.in_surface = true;
                f.surface = surfaces_;
                f.clear = surface_clear_;
            }
        } else if (keyword == "Path") {
            if (items.size() < 6)
                error("Expected at least 6 items");
            f.kind = NEUTRAL_FEATURE_KIND::path;
            f.symbol = items[2];
            f.path_word = c_atoi(items[5].c_str());
            path(f);
        } else if (keyword == "TextODB") {
            if (items.size() != 12)
                error("Incorrect syntax for TextODB");
            f.kind = NEUTRAL_FEATURE_KIND::text;
            f.items = items;
        } else {
            error("Unknown directive: " + keyword);
        }
        take_(f);
    }
};

} // namespace

void read_neutral_features(const std::string& text, const std::string& file,
                           const std::function<void(const NEUTRAL_FEATURE&)>& take) {
    Reader(text, file, take).run();
}
