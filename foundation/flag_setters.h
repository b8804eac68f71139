#pragma once
// Setting and clearing bits of flag bytes and words, and counting and joining singly linked
// chains of records whose first member is the pointer to the next record.

#include <cstdint>

// on: sets mask when none of its bits is set; off: clears mask when any of its bits is set.
// True when the byte changed (the caller then redraws or saves). A mask of several bits is one
// switch: a partly set mask counts as set.
bool set_byte_flags(uint8_t* flags, uint8_t mask, bool on);
// Pairs (int mask, int on) applied in order with the rule of set_byte_flags, ended by a 0 mask.
void set_byte_flags_list(uint8_t* flags, ...);
// Pairs (mask, on): on sets, off clears, unconditionally; the word is written once at the end.
void set_word_flags_list(uint16_t* flags, ...);
void set_dword_flags_list(uint32_t* flags, ...);

// A record of a chain: the program's chained records start with this link.
struct ChainLink {
    ChainLink* next;
};

void append_chain(ChainLink** head, ChainLink* chain);
void prepend_chain(ChainLink** head, ChainLink* chain);
int count_chain(const ChainLink* first);
// Counting stops at max; a non-empty chain counts at least 1.
int count_chain_up_to(int max, const ChainLink* first);
