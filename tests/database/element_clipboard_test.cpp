// The clipboard of copied elements over a clipboard held in the test: the block's layout, copy
// and paste moved by the cursor difference in one undo step, and blocks that must paste nothing.
#include "database/element_clipboard.h"

#include "database/JOB_STREAM.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Counts the calls to mark_data_changed. It stands at namespace scope so that the hook needs no
// capture, and SetUp zeroes it before each test.
int marks = 0;

// The hooks of clipboard_access() become lambdas over board_ and held_, so a test can inspect or
// spoil the block between copy and paste.
class ElementClipboardTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        marks = 0;
        g_db_services.mark_data_changed = [] { ++marks; };
        CLIPBOARD_ACCESS& access = clipboard_access();
        access.put_elements = [this](const std::vector<uint8_t>& block) {
            board_ = block;
            held_ = true;
            return true;
        };
        access.get_elements = [this](std::vector<uint8_t>& block) {
            block = board_;
            return held_;
        };
        access.has_elements = [this] { return held_; };
    }
    void TearDown() override {
        // The hooks hold a pointer to this fixture and clipboard_access() outlives it, so they are
        // dropped before the object goes.
        clipboard_access() = CLIPBOARD_ACCESS();
        UndoTestEnv::TearDown();
    }

    // n whole display units in database units: a reference text keeps them exactly.
    static int units(int n) { return static_cast<int>(std::lround(n * g_user_unit_factor)); }

    // A set makes the comparison independent of the order in which the D codes are visited.
    static std::set<int> dcode_numbers() {
        std::set<int> out;
        for_each_dcode([&out](DIX_DESC& d) { out.insert(d.number); });
        return out;
    }

    // Two selected elements on layer 1, one unselected on layer 2.
    void build_selection() {
        // The first argument picks the table: 1 holds selected elements, 0 unselected ones. The
        // paste test builds its expected coordinates from these positions.
        pad(1, 1, 1, slot(10), units(1), units(2));
        trace(1, 1, 1, slot(11), END_PTS{lPOINT(0, 0), lPOINT(units(3), units(1))});
        pad(0, 2, 1, slot(12), units(4), units(4));
    }

    std::vector<uint8_t> board_;
    // Kept apart from board_ so that an empty block can still count as present, which the Empty
    // case below needs.
    bool held_ = false;
};

// For a text of L bytes and a job of N bytes, the text length is at 0, the text at 4, its closing
// zero at L + 4, the job size at L + 9 and the job at L + 13. Here L is 10 and N is 6, so the zero
// is at 14, the size at 19 and the block has 29 bytes.
TEST_F(ElementClipboardTest, TheBlockHoldsTheReferenceAndTheJobFileBytes) {
    // The zero inside the job shows that its end comes from the stored size, not from a
    // terminator.
    const std::vector<uint8_t> job = {'J', 'O', 'B', 0, 1, 2};
    const std::vector<uint8_t> block = make_clipboard_block("1.5 2.5 mm", job);
    ASSERT_EQ(block.size(), 10 + job.size() + 13);
    EXPECT_EQ(block[0], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()) + 4), "1.5 2.5 mm");
    EXPECT_EQ(block[14], 0);
    EXPECT_EQ(block[19], job.size());
    CString reference;
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(parse_clipboard_block(block.data(), block.size(), reference, data, size));
    EXPECT_EQ(std::string(reference), "1.5 2.5 mm");
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), job);
}

TEST_F(ElementClipboardTest, PasteMovesByTheCursorDifferenceSelectedInOneUndoStep) {
    build_selection();
    const std::vector<std::string> before = job_signature();
    ASSERT_TRUE(copy_elements_to_clipboard(units(10), units(10)));
    ASSERT_TRUE(clipboard_has_elements());
    // The job bytes are a job file of version 14.
    CString reference;
    const uint8_t* job = nullptr;
    size_t size = 0;
    ASSERT_TRUE(parse_clipboard_block(board_.data(), board_.size(), reference, job, size));
    EXPECT_EQ(parse_job_header(job, size, nullptr), 14);
    EXPECT_EQ(std::string(reference), std::string(point_to_text(units(10), units(10), " ", true)));

    EXPECT_EQ(paste_elements_from_clipboard(units(15), units(10)), 2);
    EXPECT_EQ(std::string(g_status_text), "2 elements pasted");
    EXPECT_EQ(marks, 1);
    // The copies lie 5 units to the right, selected, beside the originals.
    std::vector<std::string> expected = before;
    // The cursor went from (10,10) to (15,10), so x grows by 5 and y stays: the pad moves from
    // (1,2) to (6,2), the trace from (0,0)-(3,1) to (5,0)-(8,1).
    expected.push_back("L1.1 pad " + std::to_string(units(6)) + "," + std::to_string(units(2)) +
                       " net -64 D10 d1000");
    expected.push_back("L1.1 trace " + std::to_string(units(5)) + ",0," + std::to_string(units(8)) +
                       "," + std::to_string(units(1)) + " net -64 D11 d1100");
    std::vector<std::string> after = job_signature();
    EXPECT_EQ(after.size(), before.size() + 2);
    for (const std::string& s : expected)
        EXPECT_NE(std::find(after.begin(), after.end(), s), after.end())
            << s << " in\n"
            << ::testing::PrintToString(after);
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 4);

    // A single undo must take back both copies, or the signature would still differ.
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

// An empty selection still makes a valid block, so the paste answers 0; -1 is kept for a paste
// that could not be done.
TEST_F(ElementClipboardTest, NothingSelectedPastesZeroAndLeavesTheJobUnmarked) {
    pad(0, 1, 1, slot(10), 0, 0);
    ASSERT_TRUE(copy_elements_to_clipboard(0, 0));
    EXPECT_EQ(paste_elements_from_clipboard(units(1), 0), 0);
    EXPECT_EQ(std::string(g_status_text), "No elements pasted");
    EXPECT_EQ(marks, 0);
}

TEST_F(ElementClipboardTest, WithoutAClipboardCopySaysSo) {
    clipboard_access() = CLIPBOARD_ACCESS();
    build_selection();
    EXPECT_FALSE(copy_elements_to_clipboard(0, 0));
    EXPECT_EQ(std::string(g_last_error_text), "Can't copy to clipboard");
    EXPECT_EQ(paste_elements_from_clipboard(0, 0), -1);
    EXPECT_FALSE(clipboard_has_elements());
}

// The name becomes part of the test name. The function is a plain pointer, so the lambdas in the
// table can't capture and get both lengths as arguments.
struct BadBlock {
    const char* name;
    // Changes a good block (reference L bytes long, job N bytes long).
    void (*spoil)(std::vector<uint8_t>& block, uint32_t l, uint32_t n);
};

// Writes the low byte first, the order of the block's length fields.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A good block satisfies L + 13 + N == size, and most cases break that sum or make it wrap in 32
// bits: 0xFFFFFFF8 + 13 wraps to 5, 0xFFFFFFF3 + 13 to 0. The later cases keep the sizes
// consistent and damage the reference or the job instead.
const BadBlock k_bad_blocks[] = {
    {"Empty", [](std::vector<uint8_t>& b, uint32_t, uint32_t) { b.clear(); }},
    {"ThreeBytes", [](std::vector<uint8_t>& b, uint32_t, uint32_t) { b.resize(3); }},
    {"TextLeavesNoRoom", [](std::vector<uint8_t>& b, uint32_t,
                            uint32_t) { put32(b, 0, static_cast<uint32_t>(b.size() - 13)); }},
    {"TextLengthNearTwoToThe32",
     [](std::vector<uint8_t>& b, uint32_t, uint32_t) { put32(b, 0, 0xFFFFFFF8u); }},
    {"TextLengthWrapsToSmall",
     [](std::vector<uint8_t>& b, uint32_t, uint32_t) { put32(b, 0, 0xFFFFFFF3u); }},
    {"JobSizeOneShort",
     [](std::vector<uint8_t>& b, uint32_t l, uint32_t n) { put32(b, l + 9, n - 1); }},
    {"JobSizeOneLong",
     [](std::vector<uint8_t>& b, uint32_t l, uint32_t n) { put32(b, l + 9, n + 1); }},
    {"JobSizeNearTwoToThe32",
     [](std::vector<uint8_t>& b, uint32_t l, uint32_t) { put32(b, l + 9, 0xFFFFFFFFu); }},
    {"BlockCutShort", [](std::vector<uint8_t>& b, uint32_t, uint32_t) { b.pop_back(); }},
    {"ReferenceWithoutUnit",
     [](std::vector<uint8_t>& b, uint32_t, uint32_t) {
         // Stops at the text's closing zero, so the lengths and the job stay intact.
         for (size_t i = 4; b[i]; ++i)
             if (b[i] == ' ')
                 b[i] = 'x';
     }},
    {"JobWithoutHeader", [](std::vector<uint8_t>& b, uint32_t l, uint32_t) { b[l + 13] = 'X'; }},
    {"JobCutInTheElements",
     [](std::vector<uint8_t>& b, uint32_t l, uint32_t n) {
         // The job loses its last bytes; the sizes are made to add up again.
         b.resize(b.size() - 7);
         // Without the smaller size the block would fail on its lengths, and the job reader would
         // not be put to the test.
         put32(b, l + 9, n - 7);
     }},
    {"JobWithHostileCounts",
     [](std::vector<uint8_t>& b, uint32_t l, uint32_t n) {
         // Every byte after the header line turned to 0xFF.
         const size_t job = l + 13;
         // Finds the first zero in the job; the header before it stays readable, so the damage is
         // met after the header was accepted.
         size_t k = job;
         while (k < job + n && b[k] != 0)
             ++k;
         for (size_t i = k + 1; i < b.size(); ++i)
             b[i] = 0xFF;
     }},
};

class BadClipboardBlockTest : public ElementClipboardTest,
                              public ::testing::WithParamInterface<BadBlock> {};

TEST_P(BadClipboardBlockTest, PastesNothingAndLeavesTheJobAsItWas) {
    build_selection();
    // The copied pad carries a named net, so the block's job has a net-name table.
    seed_net_table(g_net_table);
    const int gnd = g_net_table.set("GND", -4);
    REGION* named = pad(1, 1, 1, slot(12), units(2), units(2));
    *item_net_word(KIND_PAD, named->items.next) = with_tag_id(0, gnd);
    ASSERT_TRUE(copy_elements_to_clipboard(0, 0));
    // The low byte is the whole length as long as the reference text is shorter than 256 bytes.
    const uint32_t l = static_cast<uint32_t>(board_[0]);
    uint32_t n = 0;
    std::memcpy(&n, board_.data() + l + 9, 4);
    // The job the block lands in no longer has the D code of the copied pad.
    clear_database(true, false);
    // D10 is left out of the new set, so a paste that defines D codes before it fails would show
    // up in dcode_numbers().
    clear_dcode_table();
    for (int number = 11; number <= 13; ++number)
        define_dcode(circle(100 * number), number);
    pad(0, 3, 1, slot(12), 7, 7);
    // The job the block lands in has net names of its own, which must stay exactly as they are.
    seed_net_table(g_net_table);
    g_net_table.set("VCC", -4);
    const std::map<std::string, int> nets = g_net_table.entries();
    const std::vector<std::string> before = job_signature();
    const std::set<int> dcodes = dcode_numbers();
    GetParam().spoil(board_, l, n);
    // Emptied so that the last check sees just what this paste writes.
    g_status_text.Empty();

    EXPECT_EQ(paste_elements_from_clipboard(units(1), units(1)), -1);
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(dcode_numbers(), dcodes);
    EXPECT_EQ(g_net_table.entries(), nets);
    // Elements read before the failure must not stay behind in the pending tables 2 and 3.
    EXPECT_TRUE(ELEMENT_TABLES[2].empty());
    EXPECT_TRUE(ELEMENT_TABLES[3].empty());
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(std::string(g_status_text).find("pasted"), std::string::npos);
}

// googletest needs unique names of letters, digits and underscores here, which binds the names in
// the table.
INSTANTIATE_TEST_SUITE_P(Blocks, BadClipboardBlockTest, ::testing::ValuesIn(k_bad_blocks),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
