/*
 * Checks how net names become numbers, how those numbers are packed into words, and how the name
 * table is saved, loaded, imported and offered in a picker. New names take negative numbers from
 * -4 downwards, below the three special nets, while plain nets keep their own number. The first
 * argument of named_nets_io selects the action: 0 writes, 1 reads, 2 imports and builds a
 * renumbering, 3 forgets that renumbering. The table and the renumbering are global, so the
 * fixture clears both around each test.
 */
#include "database/block_io.h"
#include "database/net_names.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class NetNames : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_tables();
    }
    void TearDown() override {
        // Without this, the renumbering left by an import would still change words in the next
        // test.
        named_nets_io(3, 0, nullptr, nullptr);
        clear_tables();
        DatabaseTestEnv::TearDown();
    }
    static void clear_tables() {
        g_net_table.clear();
        // The special names must go in first: they hold -1 to -3, which is why the tests can
        // expect -4 for the first new name.
        register_special_nets();
    }
    // Packs the net number above six flag bits: word(5, 33) is 5 * 64 + 33 = 353. The shift is
    // done unsigned because shifting a negative signed number left is not defined in older C++
    // standards.
    static int32_t word(int32_t number, int32_t flags = 1) {
        return static_cast<int32_t>(static_cast<uint32_t>(number) << 6) | flags;
    }
    // Replaces the global table and leaves the given names in it; a test that needs another
    // starting table must clear it afterwards.
    static std::vector<uint8_t> block_of(std::initializer_list<const char*> names) {
        clear_tables();
        for (const char* n : names)
            parse_net_text(n);
        MemoryWriter out;
        write_net_table(g_net_table, out);
        return out.bytes;
    }
};

// A picker in memory. Its capacity lets a test make add fail, and select succeeds only for a text
// already added. Clearing the entries keeps the selected text.
struct ListPicker : INetPicker {
    std::vector<std::string> entries;
    std::string selected;
    size_t capacity = 100;
    CString current_text() const override { return selected.c_str(); }
    void reset() override { entries.clear(); }
    bool add(const char* text) override {
        if (entries.size() >= capacity)
            return false;
        entries.push_back(text);
        return true;
    }
    bool select(const char* text) override {
        for (const auto& e : entries)
            if (e == text) {
                selected = text;
                return true;
            }
        return false;
    }
};

TEST_F(NetNames, WordTexts) {
    const int32_t gnd = parse_net_text("GND");
    EXPECT_EQ(gnd, -4);
    // Bit 32 adds N/C and bit 16 adds S/C, but net -3, which is N/C itself, shows it once. With
    // position set, a clear lowest bit adds Mid. The first row, -64, is net -1 without flags.
    const struct {
        int32_t word;
        bool position;
        const char* text;
    } cases[] = {{-64, false, "?"},
                 {word(5, 1 | 32), false, "5 N/C"},
                 {word(-3, 1 | 32), false, "N/C"},
                 {word(12, 0), true, "12 Mid"},
                 {word(12, 1), true, "12"},
                 {word(-2, 1 | 16), false, "S/C"},
                 {word(gnd, 1 | 16 | 32), false, "GND N/C S/C"},
                 {word(-77, 1), false, "-77"}};
    for (const auto& c : cases)
        EXPECT_EQ(net_word_text(c.word, c.position).str(), c.text) << c.text;
}

TEST_F(NetNames, ParsingNumbersAndNames) {
    EXPECT_EQ(parse_net_text(""), -2);
    // 33554431 is 2^25 - 1, the largest number that fits the signed 26 bits above the flags. One
    // more is stored as a name and gets -4.
    EXPECT_EQ(parse_net_text("33554431"), 33554431);
    const int32_t big = parse_net_text("33554432");
    EXPECT_EQ(big, -4);
    EXPECT_EQ(net_name(big).str(), "33554432");
    // A text with a minus sign is stored as a name too. It gets -5 because that is the next free
    // number, and VCC then follows with -6.
    EXPECT_EQ(parse_net_text("-5"), -5);
    EXPECT_EQ(net_name(-5).str(), "-5");
    EXPECT_EQ(parse_net_text("VCC"), -6);
    EXPECT_EQ(parse_net_text("VCC"), -6);
    EXPECT_EQ(parse_net_text("?"), -1);
    int32_t n = 0;
    EXPECT_TRUE(net_number_of_name("VCC", &n));
    EXPECT_EQ(n, -6);
    EXPECT_FALSE(net_number_of_name("vcc", &n));

    char line[] = "  12 rest";
    // The result is null when no name was read, as for a number or a blank line; the net number
    // comes back through n in either case.
    EXPECT_EQ(parse_net_token(line, &n), nullptr);
    EXPECT_EQ(n, 12);
    char named[] = " D+ 5";
    char* token = parse_net_token(named, &n);
    ASSERT_NE(token, nullptr);
    EXPECT_STREQ(token, "D+");
    EXPECT_EQ(net_name(n).str(), "D+");
    char blank[] = "   ";
    EXPECT_EQ(parse_net_token(blank, &n), nullptr);
    EXPECT_EQ(n, -2);
    EXPECT_TRUE(is_no_connect_name("n/c-3"));
    EXPECT_FALSE(is_no_connect_name("NC"));
}

TEST_F(NetNames, BlockRoundTripAndFreshJobWritesNothing) {
    MemoryWriter empty;
    EXPECT_TRUE(named_nets_io(0, 77, &empty, nullptr));
    EXPECT_TRUE(empty.bytes.empty());

    parse_net_text("GND");
    parse_net_text("A\x01 b");
    MemoryWriter out;
    ASSERT_TRUE(named_nets_io(0, 77, &out, nullptr));
    MemoryReader in(out.bytes);
    int32_t tag = 0, size = 0;
    // Reading tag and size here also moves the reader to the contents, where the read action
    // expects to start.
    ASSERT_TRUE(in.read_i32(tag));
    ASSERT_TRUE(in.read_i32(size));
    EXPECT_EQ(tag, 77);
    EXPECT_EQ(static_cast<size_t>(size), in.remaining());
    const auto saved = g_net_table.entries();
    clear_tables();
    ASSERT_TRUE(named_nets_io(1, 77, nullptr, &in));
    EXPECT_EQ(g_net_table.entries(), saved);
}

TEST_F(NetNames, DamagedBlocksFailWithoutCrashing) {
    std::vector<uint8_t> good = block_of({"GND"});
    const auto before = g_net_table.entries();
    for (size_t cut = 0; cut < good.size(); ++cut) {
        MemoryReader in(good.data(), cut);
        // Cleared in each round, so that the code left by the previous cut cannot satisfy the
        // check.
        g_last_error_code = 0;
        EXPECT_FALSE(named_nets_io(1, 0, nullptr, &in)) << cut;
        EXPECT_EQ(g_last_error_code, 100) << cut;
        EXPECT_EQ(g_net_table.entries(), before) << cut;
    }
    const std::vector<uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF};
    MemoryReader neg(negative);
    EXPECT_FALSE(named_nets_io(1, 0, nullptr, &neg));
    const std::vector<uint8_t> huge = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'x'};
    MemoryReader big(huge);
    EXPECT_FALSE(named_nets_io(1, 0, nullptr, &big));
    const std::vector<uint8_t> zero = {1, 0, 0, 0, 0, 0, 0, 0};
    MemoryReader z(zero);
    EXPECT_FALSE(named_nets_io(1, 0, nullptr, &z));
}

TEST_F(NetNames, ImportRenumbersNamesOfTheImportedJob) {
    // The imported job has GND as -4 and SIG1 as -5, while the current one has VCC as -4 and GND
    // as -5. Names are matched by text: imported -4 becomes -5, and SIG1 is new and gets -6.
    // Flags, special nets and plain numbers stay as they are.
    const std::vector<uint8_t> imported = block_of({"GND", "SIG1"});
    clear_tables();
    parse_net_text("VCC");
    parse_net_text("GND");
    MemoryReader in(imported);
    ASSERT_TRUE(named_nets_io(2, 0, nullptr, &in));
    EXPECT_EQ(remap_imported_net(word(-4, 1 | 32)), word(-5, 1 | 32));
    EXPECT_EQ(remap_imported_net(word(-5)), word(-6));
    EXPECT_EQ(remap_imported_net(word(-3, 33)), word(-3, 33));
    EXPECT_EQ(remap_imported_net(word(7)), word(7));
    EXPECT_EQ(net_name(-6).str(), "SIG1");
    named_nets_io(3, 0, nullptr, nullptr);
    EXPECT_EQ(remap_imported_net(word(-4)), word(-4));

    // Into a job without named nets the imported table is taken as it is.
    clear_tables();
    MemoryReader again(imported);
    ASSERT_TRUE(named_nets_io(2, 0, nullptr, &again));
    EXPECT_EQ(net_name(-4).str(), "GND");
    EXPECT_EQ(remap_imported_net(word(-4)), word(-4));
}

TEST_F(NetNames, ResetKeepsOnlySpecialNamesAndRefillsThePicker) {
    // Static, because the lambda has no capture and can still count through it.
    static int refills = 0;
    refills = 0;
    g_db_services.refill_net_picker = [] { ++refills; };
    parse_net_text("GND");
    reset_named_nets();
    g_db_services.refill_net_picker = nullptr;
    EXPECT_EQ(g_net_table.size(), 3u);
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(parse_net_text("X"), -4);
}

TEST_F(NetNames, PickerListsNetsInUse) {
    const int32_t gnd = parse_net_text("GND");
    const int32_t vcc = parse_net_text("VCC");
    parse_net_text("UNUSED");
    auto pad_with_net = [&](int table, int layer, int sublayer, int32_t net) {
        REGION* r = pad(table, layer, sublayer, 10, 0, 0);
        static_cast<PAD_ITEM*>(r->first_item())->net = word(net);
    };
    pad_with_net(0, 1, 0, 9);
    pad_with_net(1, 1, 0, 2);
    pad_with_net(0, 2, 0, vcc);
    pad_with_net(0, 3, 0, gnd);
    pad_with_net(0, 3, 2, 44);
    pad_with_net(0, 4, 0, -1);
    ListPicker picker;
    picker.selected = "VCC";
    fill_net_picker(picker);
    // Special names come first, then the named nets in use, then plain numbers in ascending order.
    // UNUSED is on no pad, and 44 occurs only on sublayer 2; neither is listed.
    EXPECT_EQ(picker.entries,
              (std::vector<std::string>{"?", "<Several>", "N/C", "GND", "VCC", "2", "9"}));
    EXPECT_EQ(picker.selected, "VCC");
    picker.selected = "gone";
    // Room for the three special names and GND only. The former selection is not among them, so
    // the picker falls back to the first entry.
    picker.capacity = 4;
    fill_net_picker(picker);
    EXPECT_EQ(picker.entries.size(), 4u);
    EXPECT_EQ(picker.selected, "?");
}

} // namespace
