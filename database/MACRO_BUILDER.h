#pragma once
// Assembles a custom (macro) aperture definition primitive by primitive: an S_HEADER followed by
// PRIM_TYPE records in a growable buffer. Building never fails; a builder without primitives
// finishes to null and assigns nothing. Every live builder is on a process-wide list.

#include <cstdint>
#include <vector>

#include "database/aperture_primitives.h"

class MACRO_BUILDER {
public:
    // Name at most 30 characters ("<Undefined>" when null); mode 2 by default.
    explicit MACRO_BUILDER(const char* name = nullptr, int mode = 2);
    // Seeded with a copy of the header's name and mode (the primitives are not copied).
    explicit MACRO_BUILDER(const S_HEADER& header);
    ~MACRO_BUILDER();
    MACRO_BUILDER(const MACRO_BUILDER&) = delete;
    MACRO_BUILDER& operator=(const MACRO_BUILDER&) = delete;

    // Appends the record with the given polarity (fillers are skipped).
    void add_primitive(const PRIM_TYPE* primitive, int polarity);
    // Appends every record of a list with its own polarity.
    void add_list(const PRIM_LIST_HEADER* list);
    // Completes the header; null when no primitive was added. Valid until the next change.
    S_HEADER* finish();
    // finish, then the definition (or null) becomes the aperture's custom definition.
    bool assign_to(APERTURE& aperture);

    int dark_count() const { return dark_; }
    int clear_count() const { return clear_; }
    static int live_builders();

private:
    void start(const char* name, int mode);
    S_HEADER* header() { return reinterpret_cast<S_HEADER*>(words_.data()); }

    std::vector<uint32_t> words_;
    int clear_ = 0;
    int dark_ = 0;
    MACRO_BUILDER* next_ = nullptr;
    MACRO_BUILDER* prev_ = nullptr;
};
