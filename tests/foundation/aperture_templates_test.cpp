#include "foundation/aperture_templates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Record {
    int polarity;
    int kind;
    int vertices;
    std::vector<int32_t> values;
};

// Decodes a list independently of the aperture code: kinds 1-5 have fixed value counts.
std::vector<Record> decode(const std::vector<uint8_t>& list, int8_t* summary = nullptr) {
    uint32_t bytes, count;
    std::memcpy(&bytes, &list[0], 4);
    std::memcpy(&count, &list[4], 4);
    EXPECT_EQ(bytes + 12, list.size());
    if (summary)
        *summary = int8_t(list[8]);
    std::vector<Record> out;
    size_t at = 12;
    static const int k_values[] = {0, 3, 4, 5, 5, 4, 0, 0, 0, 9};
    while (at < list.size()) {
        Record r;
        r.polarity = list[at];
        r.kind = list[at + 1];
        uint16_t n;
        std::memcpy(&n, &list[at + 2], 2);
        r.vertices = n;
        int values = r.kind == 6 ? 2 * n : k_values[r.kind];
        r.values.resize(size_t(values));
        std::memcpy(r.values.data(), &list[at + 4], 4u * values);
        at += 4 + 4u * values;
        out.push_back(r);
    }
    EXPECT_EQ(out.size(), count);
    return out;
}

TEST(ApertureTemplates, TargetZeroIsRingDotAndClearCross) {
    int8_t summary;
    auto r = decode(aperture_templates::target_design(0), &summary);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(summary, 0);
    EXPECT_EQ(r[0].kind, 5);
    EXPECT_EQ(r[0].values, (std::vector<int32_t>{10000, 6875, 0, 0}));
    EXPECT_EQ(r[1].values, (std::vector<int32_t>{4375, 0, 0}));
    EXPECT_EQ(r[2].polarity, 0);
    EXPECT_EQ(r[2].kind, 3);
    EXPECT_EQ(r[3].values, (std::vector<int32_t>{625, -5000, 0, 5000, 0}));
}

TEST(ApertureTemplates, ArrowIsSharedByTypesElevenToFourteen) {
    auto& a = aperture_templates::target_design(11);
    EXPECT_EQ(&a, &aperture_templates::target_design(14));
    auto r = decode(a);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, 6);
    EXPECT_EQ(r[0].vertices, 3);
    EXPECT_EQ(r[0].values, (std::vector<int32_t>{0, 0, -2500, -2000, -2500, 2000}));
    EXPECT_EQ(r[1].values, (std::vector<int32_t>{2600, 750, -3700, 0}));
}

TEST(ApertureTemplates, OtherTypesGetTheDefaultDesign) {
    auto r = decode(aperture_templates::target_design(42));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1].values, (std::vector<int32_t>{2500, 1875, 0, 0}));
    EXPECT_EQ(r[2].kind, 4);
    EXPECT_EQ(r[2].values[0], 312);
}

TEST(ApertureTemplates, ComputedTargetsHaveKindsOnly) {
    auto r = decode(aperture_templates::target_design(3));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, 1);
    EXPECT_EQ(r[3].kind, 9);
    EXPECT_EQ(aperture_templates::target_design(3).size(), 12u + 16 + 20 + 20 + 40);
    auto eight = decode(aperture_templates::target_design(8));
    ASSERT_EQ(eight.size(), 2u);
    EXPECT_EQ(eight[1].polarity, 0);
    EXPECT_EQ(eight[1].vertices, 4);
}

TEST(ApertureTemplates, PlaceholderIsAQuestionMarkInARing) {
    auto r = decode(aperture_templates::placeholder_design());
    ASSERT_EQ(r.size(), 7u);
    // The strokes join up: each starts where the previous one ended.
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ(r[i].values[1], r[i - 1].values[3]);
        EXPECT_EQ(r[i].values[2], r[i - 1].values[4]);
    }
    EXPECT_EQ(r[6].values, (std::vector<int32_t>{1000, 0, -3000}));
}

TEST(ApertureTemplates, ShapeBuffersHoldKindsAndHoles) {
    struct Case {
        int shape;
        std::vector<int> kinds;
        std::vector<int> polarities;
    };
    const Case cases[] = {
        {0, {1, 1}, {1, 0}},
        {1, {3, 1}, {1, 0}},
        {4, {4}, {1}},
        {8, {6, 1}, {1, 0}},
        {13, {4, 4}, {1, 1}},
        {16, {6, 1}, {1, 0}},
        {17, {6, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
        {18, {2, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        auto* buffer = aperture_templates::shape_buffer(c.shape);
        ASSERT_NE(buffer, nullptr) << c.shape;
        auto r = decode(*buffer);
        ASSERT_EQ(r.size(), c.kinds.size()) << c.shape;
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].kind, c.kinds[i]) << c.shape;
            EXPECT_EQ(r[i].polarity, c.polarities[i]) << c.shape;
        }
    }
    EXPECT_EQ(aperture_templates::shape_buffer(1), aperture_templates::shape_buffer(2));
    EXPECT_EQ(decode(*aperture_templates::shape_buffer(16))[0].vertices, 8);
    EXPECT_EQ(aperture_templates::shape_buffer(5), nullptr);
}

} // namespace
