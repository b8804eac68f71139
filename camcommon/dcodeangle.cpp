#include "camcommon/dcodeangle.h"

#include "camcommon/DCodeAngle.pb.h"
#include "camcommon/proto_io.h"

#include <stdexcept>

void DCODE_ANGLES::read(const void* data, size_t size) {
    KRVProto::DCodeAngles message;
    if (!parse_message_bytes(message, data, size))
        throw std::runtime_error("Failed to parse DCodeAngles");
    pairs_.clear();
    pairs_.reserve(static_cast<size_t>(message.angles_size()));
    for (const KRVProto::Angle& a : message.angles())
        pairs_.emplace_back(a.dcodenumber(), a.angle());
}

double DCODE_ANGLES::angle_of(int32_t dcode) const {
    size_t lo = 0, hi = pairs_.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (pairs_[mid].first == dcode)
            return pairs_[mid].second;
        if (pairs_[mid].first < dcode)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0.0;
}
