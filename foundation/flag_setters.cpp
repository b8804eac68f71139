#include "foundation/flag_setters.h"

#include <cstdarg>

bool set_byte_flags(uint8_t* flags, uint8_t mask, bool on) {
    const bool any_set = (*flags & mask) != 0;
    if (on) {
        if (any_set)
            return false;
        *flags |= mask;
        return true;
    }
    if (!any_set)
        return false;
    *flags &= uint8_t(~mask);
    return true;
}

void set_byte_flags_list(uint8_t* flags, ...) {
    va_list args;
    va_start(args, flags);
    for (;;) {
        int mask = va_arg(args, int);
        if (mask == 0)
            break;
        int on = va_arg(args, int);
        set_byte_flags(flags, uint8_t(mask), on != 0);
    }
    va_end(args);
}

namespace {

template <class WORD> WORD apply_flag_pairs(WORD value, va_list args) {
    for (;;) {
        unsigned mask = va_arg(args, unsigned);
        if (mask == 0)
            break;
        int on = va_arg(args, int);
        if (on)
            value = WORD(value | mask);
        else
            value = WORD(value & ~mask);
    }
    return value;
}

} // namespace

void set_word_flags_list(uint16_t* flags, ...) {
    va_list args;
    va_start(args, flags);
    *flags = apply_flag_pairs<uint16_t>(*flags, args);
    va_end(args);
}

void set_dword_flags_list(uint32_t* flags, ...) {
    va_list args;
    va_start(args, flags);
    *flags = apply_flag_pairs<uint32_t>(*flags, args);
    va_end(args);
}

void append_chain(ChainLink** head, ChainLink* chain) {
    if (!chain)
        return;
    ChainLink** slot = head;
    while (*slot)
        slot = &(*slot)->next;
    *slot = chain;
}

void prepend_chain(ChainLink** head, ChainLink* chain) {
    if (!chain)
        return;
    ChainLink* last = chain;
    while (last->next)
        last = last->next;
    last->next = *head;
    *head = chain;
}

int count_chain(const ChainLink* first) {
    int n = 0;
    for (; first; first = first->next)
        ++n;
    return n;
}

int count_chain_up_to(int max, const ChainLink* first) {
    if (!first)
        return 0;
    int n = 1;
    for (first = first->next; first && n < max; first = first->next)
        ++n;
    return n;
}
