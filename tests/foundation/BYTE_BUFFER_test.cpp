/*
 * Pins the growth, editing and copying rules of the byte buffer, together with the flag setters
 * and the linked-chain helpers. The cases work on small literal values, so each expected result
 * can be followed by hand.
 */
#include "foundation/BYTE_BUFFER.h"
#include "foundation/flag_setters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {

std::string text(const BYTE_BUFFER& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

TEST(ByteBuffer, GrowsByDoublingWithZeroedRoom) {
    BYTE_BUFFER b;
    const uint32_t expected[] = {1, 2, 4, 4, 8};
    for (uint32_t cap : expected) {
        b.append("x", 1);
        EXPECT_EQ(b.capacity(), cap);
    }
    b.reserve(100);
    // An explicit reserve gives the size asked for, not the next power of two.
    EXPECT_EQ(b.capacity(), 100u);
    // A null source reserves zeroed room and returns its start: 5 bytes plus 10 gives the size of
    // 15.
    uint8_t* room = b.append(nullptr, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(room[i], 0);
    EXPECT_EQ(b.size(), 15u);
}

TEST(ByteBuffer, InsertEraseRotate) {
    BYTE_BUFFER b;
    b.append("abc", 3);
    b.insert_at(b.data(), "xy", 2);
    EXPECT_EQ(text(b), "xyabc");
    b.erase_at(b.data() + 1, 2);
    EXPECT_EQ(text(b), "xbc");
    BYTE_BUFFER r;
    r.append("abc", 3);
    r.rotate_left(1);
    EXPECT_EQ(text(r), "bca");
    r.rotate_right(1);
    // Two steps right take "bca" through "abc" to "cab"; a later turn by the full length changes
    // nothing.
    r.rotate_right(1);
    EXPECT_EQ(text(r), "cab");
    r.rotate_left(3);
    EXPECT_EQ(text(r), "cab");
    BYTE_BUFFER empty;
    // An empty buffer may have no storage, so a null position has to be accepted as its start.
    empty.insert_at(nullptr, "q", 1);
    EXPECT_EQ(text(empty), "q");
}

TEST(ByteBuffer, CopiesAreDeep) {
    BYTE_BUFFER a;
    a.append_cstr("hello");
    BYTE_BUFFER b(a);
    b.data()[0] = 'J';
    EXPECT_STREQ(reinterpret_cast<const char*>(a.data()), "hello");
    BYTE_BUFFER c;
    c.append("12345678901234567890", 20);
    const uint32_t cap = c.capacity();
    c = a;
    EXPECT_EQ(c.capacity(), cap); // keeps its larger storage
    // append_cstr stores the terminator too, hence 6 for "hello".
    EXPECT_EQ(c.size(), 6u);
    void* clone = a.clone_data();
    EXPECT_STREQ(static_cast<char*>(clone), "hello");
    // The clone belongs to the caller and is released with free, not delete.
    std::free(clone);
}

TEST(FlagSetters, ByteFlagsTreatAMaskAsOneSwitch) {
    uint8_t f = 0x01;
    // One bit of the mask is already set, so the whole switch counts as on: nothing changes and
    // the result is false. Switching off clears every bit of the mask.
    EXPECT_FALSE(set_byte_flags(&f, 0x03, true));
    EXPECT_EQ(f, 0x01);
    EXPECT_TRUE(set_byte_flags(&f, 0x03, false));
    EXPECT_EQ(f, 0x00);
    f = 0x04;
    // The list holds pairs of mask and state and ends at a zero mask, which is why the call below
    // that starts with 0 leaves f alone.
    set_byte_flags_list(&f, 0x01, 1, 0x04, 0, 0);
    EXPECT_EQ(f, 0x01);
    set_byte_flags_list(&f, 0, 0x02, 1);
    EXPECT_EQ(f, 0x01);
    uint16_t w = 0;
    set_word_flags_list(&w, 0x0100, 1, 0);
    EXPECT_EQ(w, 0x0100);
    uint32_t d = 0xFF;
    set_dword_flags_list(&d, 0x80000000u, 1, 0x01, 0, 0);
    EXPECT_EQ(d, 0x800000FEu);
}

TEST(Chains, CountAndJoin) {
    ChainLink n[5] = {};
    for (int i = 0; i < 4; ++i)
        n[i].next = &n[i + 1];
    EXPECT_EQ(count_chain(&n[0]), 5);
    EXPECT_EQ(count_chain_up_to(3, &n[0]), 3);
    // The first link is counted before the limit is tested, so a limit of 0 still gives 1.
    EXPECT_EQ(count_chain_up_to(0, &n[0]), 1);
    EXPECT_EQ(count_chain_up_to(3, nullptr), 0);
    ChainLink a{}, b{}, c{};
    ChainLink* head = nullptr;
    append_chain(&head, &a);
    append_chain(&head, &b);
    prepend_chain(&head, &c);
    append_chain(&head, nullptr);
    EXPECT_EQ(head, &c);
    EXPECT_EQ(c.next, &a);
    EXPECT_EQ(a.next, &b);
}

} // namespace

namespace {

TEST(ByteBuffer, SizesBeyondThirtyTwoBitsAreRefused) {
    BYTE_BUFFER b;
    b.append("ab", 2);
    // 2 + 0xFFFFFFFF wraps to 1 in 32 bits, which would look like a tiny request. The sum has to
    // be refused before the buffer is touched.
    EXPECT_THROW(b.append(nullptr, 0xFFFFFFFFu), std::bad_alloc);
    EXPECT_EQ(b.size(), 2u);
}

} // namespace
