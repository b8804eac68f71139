#include "database/layer_names.h"
#include "support/database_layer_env.h"

#include <gtest/gtest.h>

namespace {

class LayerNames : public LayerTestEnv {
protected:
    static LYDESC round_trip(const LYDESC& d) {
        LYDESC back;
        layer_desc_from_text(back, layer_desc_to_text(d));
        return back;
    }
    static void set_drop_path(bool on) {
        uint8_t flags = g_app_settings.get(settings_field::view_flags);
        g_app_settings.set(settings_field::view_flags,
                           static_cast<uint8_t>(on ? flags | 8 : flags & ~8));
    }
};

TEST_F(LayerNames, DescriptorTextRoundTripsEveryType) {
    for (int type = 0; type < k_lt_count; ++type) {
        LYDESC d;
        d.assign_name("layer.gbr");
        d.type = static_cast<uint8_t>(type);
        d.state = static_cast<uint8_t>(type & 0xFF);
        d.bnum = static_cast<uint8_t>(255 - type);
        d.colour = static_cast<int8_t>(1 + type % 15);
        const LYDESC back = round_trip(d);
        EXPECT_EQ(back.type, type);
        EXPECT_EQ(back.state, d.state);
        EXPECT_EQ(back.bnum, d.bnum);
        EXPECT_EQ(back.colour, d.colour);
        EXPECT_EQ(back.name.str(), "layer.gbr");
    }
}

TEST_F(LayerNames, DescriptorTextKeepsNamesWithSpecialCharacters) {
    const char* names[] = {"a\x01"
                           "b",
                           "(top)",
                           "x\x01"
                           "color=5",
                           "x)\x01"
                           "b",
                           "a=b=c",
                           "cfg=1\x02type=3",
                           "(a\x01"
                           "b)",
                           "((",
                           "C:\\gerber\\top.gbr",
                           "",
                           "name",
                           ")("};
    for (const char* name : names) {
        LYDESC d;
        d.assign_name(name);
        d.type = k_lt_pth;
        d.colour = 7;
        d.state = 9;
        const LYDESC back = round_trip(d);
        EXPECT_EQ(back.name.str(), name);
        EXPECT_EQ(back.type, k_lt_pth) << name;
        EXPECT_EQ(back.colour, 7) << name;
        EXPECT_EQ(back.state, 9) << name;
    }
}

TEST_F(LayerNames, DescriptorTextDefaultsAndLimits) {
    LYDESC d;
    layer_desc_from_text(d, "name=top.gbr\x01"
                            "color=0\x01"
                            "cfg=type=200\x02"
                            "bnum=3");
    EXPECT_EQ(d.name.str(), "top.gbr");
    EXPECT_EQ(d.colour, 1);
    EXPECT_EQ(d.type, 255);
    EXPECT_EQ(d.state, 1);
    EXPECT_EQ(d.bnum, 3);
    layer_desc_from_text(d, "NAME = x\x01"
                            "other=5");
    EXPECT_EQ(d.name.str(), "x");
    EXPECT_EQ(d.state, 0);
    EXPECT_EQ(d.bnum, 0);
    EXPECT_EQ(d.type, k_lt_oth);
    d.assign_name("  padded");
    EXPECT_EQ(round_trip(d).name.str(), "padded");
}

TEST_F(LayerNames, SetNameDropsPathsAndMarksDrillFiles) {
    set_drop_path(true);
    desc(1).set_name("C:\\job/files\\drill.dri");
    EXPECT_EQ(desc(1).name.str(), "drill.dri");
    EXPECT_EQ(desc(1).type, k_lt_dri);
    desc(2).type = k_lt_pth;
    desc(2).set_name("x:DRILL.DRI");
    EXPECT_EQ(desc(2).name.str(), "DRILL.DRI");
    EXPECT_EQ(desc(2).type, k_lt_pth);
    set_drop_path(false);
    desc(3).set_name("/a/b.gbr");
    EXPECT_EQ(desc(3).name.str(), "/a/b.gbr");
    desc(3).set_name(nullptr);
    EXPECT_EQ(desc(3).name.str(), "/a/b.gbr");
}

TEST_F(LayerNames, NamesAndDescriptions) {
    EXPECT_EQ(layer_name(0).str(), "<Invalid>");
    EXPECT_EQ(layer_name(256).str(), "<Invalid>");
    EXPECT_EQ(layer_name(5).str(), "<Unnamed>");
    EXPECT_EQ(layer_name_or_number(5).str(), "5");
    desc(5).assign_name("/x/ top.gbr ");
    EXPECT_EQ(layer_name(5).str(), "top.gbr");
    EXPECT_EQ(layer_name_converted(5).str(), " top.gbr ");
    EXPECT_EQ(layer_name_or_number(5).str(), "\" top.gbr \"");
    desc(5).type = k_lt_cpu;
    desc(5).state = LAYER_VISIBLE | LAYER_NEGATIVE | LAYER_SCRATCH;
    desc(5).bnum = 2;
    EXPECT_EQ(layer_description(5, 40).str(), "/x/ top.gbr (CPU) NS B2");
    EXPECT_EQ(layer_type_and_name(5).str(), "(CPU)   top.gbr");
    report_layer_description(5);
    EXPECT_EQ(g_status_text.str(), "5) /x/ top.gbr (CPU) NS B2");
}

TEST_F(LayerNames, LayerMapEntries) {
    desc(7).assign_name("top.gbr");
    desc(7).type = k_lt_cpu;
    EXPECT_EQ(format_layer_map_entry(0, 2).str(), "Same");
    EXPECT_EQ(format_layer_map_entry(7, 0).str(), "  7) top.gbr");
    EXPECT_EQ(format_layer_map_entry(7, 1).str(), "  7) top.gbr");
    EXPECT_EQ(format_layer_map_entry(7, 2).str(), "  7) (CPU)   top.gbr");
    EXPECT_EQ(format_layer_map_entry(7, 9).str(), "  7) ");
    pad(0, 7, 0, 10, 0, 0);
    trace(0, 7, 0, 10, END_PTS(lPOINT(0, 0), lPOINT(5, 0)));
    EXPECT_EQ(format_layer_map_entry(7, 3).str(), "  7) (CPU)   top.gbr  (1, 0, 1)");
}

} // namespace
