#pragma once
// The polygon groups a debugging report (DEBUG_EXCEPTION, codes 0 and 1) carries from the
// polygon code that throws it: drawn as polygons of table 0, the first group into layer 1, each
// next one into the previous layer plus the report's code (code 0: all into layer 1), up to
// layer 255; the groups are freed with the report.

#include "foundation/exceptions.h"

#include <memory>
#include <vector>

struct lPOLYGROUP;

class POLY_GROUP_DRAWING : public DEBUG_DRAWING {
public:
    // Takes ownership of the groups (made with new).
    explicit POLY_GROUP_DRAWING(std::vector<lPOLYGROUP*> groups);
    ~POLY_GROUP_DRAWING() override;
    POLY_GROUP_DRAWING(const POLY_GROUP_DRAWING&) = delete;
    POLY_GROUP_DRAWING& operator=(const POLY_GROUP_DRAWING&) = delete;
    void draw(int step) const override;

private:
    std::vector<lPOLYGROUP*> groups_;
};

// The report of code 0 or 1 that draws `groups` (owned from here on).
inline DEBUG_EXCEPTION poly_group_report(uint32_t code, std::vector<lPOLYGROUP*> groups) {
    return DEBUG_EXCEPTION(code, std::make_shared<POLY_GROUP_DRAWING>(std::move(groups)), nullptr);
}
