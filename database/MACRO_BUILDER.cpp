/*
 * Builds an aperture definition in one vector of 32-bit words: start() writes a zeroed header with
 * name and mode, add_primitive() appends records and counts them by polarity, and finish() fills
 * in the totals. Constructors also push the builder onto a global linked list, without locking;
 * the destructor unlinks it.
 */
#include "database/MACRO_BUILDER.h"

#include <cstring>

namespace {

MACRO_BUILDER* g_builders = nullptr;
int g_builder_count = 0;

} // namespace

MACRO_BUILDER::MACRO_BUILDER(const char* name, int mode) {
    start(name, mode);
}

MACRO_BUILDER::MACRO_BUILDER(const S_HEADER& h) {
    // Byte 31 stays zero, so the name is terminated even when all 31 copied bytes are used.
    char name[32] = {};
    std::memcpy(name, h.name, 31);
    start(name, h.mode);
}

void MACRO_BUILDER::start(const char* name, int mode) {
    words_.reserve(20000 / 4);
    words_.assign(sizeof(S_HEADER) / 4, 0);
    S_HEADER* h = header();
    h->mode = static_cast<uint8_t>(mode);
    std::strncpy(h->name, name ? name : "<Undefined>", 30);
    h->name[30] = '\0';
    next_ = g_builders;
    if (g_builders)
        g_builders->prev_ = this;
    g_builders = this;
    ++g_builder_count;
}

MACRO_BUILDER::~MACRO_BUILDER() {
    if (prev_)
        prev_->next_ = next_;
    else
        g_builders = next_;
    if (next_)
        next_->prev_ = prev_;
    --g_builder_count;
}

int MACRO_BUILDER::live_builders() {
    return g_builder_count;
}

void MACRO_BUILDER::add_primitive(const PRIM_TYPE* primitive, int polarity) {
    const uint32_t n = primitive->size();
    if (n < 4 || primitive->type == k_prim_filler)
        return;
    // An index, not a pointer: the resize can move the buffer, which also invalidates a header
    // returned earlier by finish().
    const size_t at = words_.size();
    words_.resize(at + n / 4);
    std::memcpy(&words_[at], primitive, n);
    reinterpret_cast<PRIM_TYPE*>(&words_[at])->polarity = polarity ? 1 : 0;
    (polarity ? dark_ : clear_)++;
}

void MACRO_BUILDER::add_list(const PRIM_LIST_HEADER* list) {
    for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
        add_primitive(rec, rec->polarity);
        return true;
    });
}

S_HEADER* MACRO_BUILDER::finish() {
    S_HEADER* h = header();
    h->list.bytes = static_cast<uint32_t>(words_.size() * 4 - sizeof(S_HEADER));
    h->list.count = static_cast<uint32_t>(dark_ + clear_);
    // 1 when all records are dark, -1 when all are clear, 0 for a mix such as 2 dark and 1 clear.
    h->list.summary = clear_ == 0 ? 1 : (dark_ == 0 ? -1 : 0);
    return h->list.count ? h : nullptr;
}

bool MACRO_BUILDER::assign_to(APERTURE& aperture) {
    S_HEADER* h = finish();
    return h ? aperture.set_custom_definition(h) : false;
}
