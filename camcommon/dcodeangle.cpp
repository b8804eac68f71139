/*
 * Reads rotations and placed points out of job data, from a binary message and from text lines.
 * The angle list is filled from a message, put in number order and then searched by halving, so
 * each lookup relies on the order that reading leaves. The text side finds a keyword in the
 * caller's line, parses the numbers behind it and hands the scaled point back through both the
 * reader and the output argument. Malformed input throws, while a D code without an entry just
 * gives 0.
 */
#include "camcommon/dcodeangle.h"

#include "camcommon/DCodeAngle.pb.h"
#include "camcommon/proto_io.h"
#include "foundation/c_number.h"
#include "foundation/geometry_types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

// Parsing goes into a local message first, so bytes that fail to parse throw before the old list
// is touched.
void DCODE_ANGLES::read(const void* data, size_t size) {
    KRVProto::DCodeAngles message;
    if (!parse_message_bytes(message, data, size))
        throw std::runtime_error("Failed to parse DCodeAngles");
    pairs_.clear();
    pairs_.reserve(static_cast<size_t>(message.angles_size()));
    for (const KRVProto::Angle& a : message.angles())
        pairs_.emplace_back(a.dcodenumber(), a.angle());
    // The lookup searches by number: a block written out of order must not give wrong angles.
    std::stable_sort(pairs_.begin(), pairs_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

double DCODE_ANGLES::angle_of(int32_t dcode) const {
    // The search stops at the first number not below the wanted one, so equality is still checked:
    // with 10 and 12 stored, 11 lands on 12 and gives 0.
    const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), dcode,
                                     [](const auto& p, int32_t n) { return p.first < n; });
    return it != pairs_.end() && it->first == dcode ? it->second : 0.0;
}

const char* expect_keyword(const KEYWORD_LINE& reader, const char* keyword) {
    // A null line or keyword counts as not found, which also keeps strlen below from seeing a
    // null.
    const char* at = reader.line && keyword ? std::strstr(reader.line, keyword) : nullptr;
    if (!at)
        throw std::runtime_error(std::string("Expecting ") + (keyword ? keyword : ""));
    return at + std::strlen(keyword);
}

namespace {

int32_t scaled_coordinate(double v, double scale) {
    const double s = v * scale;
    // Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
    const double r = s < 0 ? std::ceil(s - 0.5) : std::floor(s + 0.5);
    // The test is negated so that NaN fails it too; it must precede the cast, which is undefined
    // for values outside int32.
    if (!(r >= INT32_MIN && r <= INT32_MAX))
        throw std::runtime_error("Expecting coordinates");
    return static_cast<int32_t>(r);
}

} // namespace

void read_point_and_angle(KEYWORD_LINE& reader, lPOINT& out, const char* keyword) {
    const char* p = expect_keyword(reader, keyword);
    double v[3] = {0.0, 0.0, 0.0};
    int read = 0;
    // "%lf %lf %lf": up to three reals separated by white space.
    while (read < 3) {
        const char* end = nullptr;
        const double value = c_strtod(p, &end);
        // No progress means no further number, so a missing third value leaves the angle at 0.
        if (end == p)
            break;
        v[read++] = value;
        p = end;
    }
    if (read < 2)
        throw std::runtime_error("Expecting coordinates");
    reader.x = scaled_coordinate(v[0], reader.scale);
    reader.y = scaled_coordinate(v[1], reader.scale);
    reader.angle = v[2];
    out = lPOINT(reader.x, reader.y);
}
