#pragma once
// Reads an X2 component-layer file in the form COMPONENT_LAYER_WRITER writes into one layer of
// the job: each component (object attributes "C", "CRot", "CFtp", "CPgn", "CMPN", "P"; a
// ComponentMain flash for its centre, a ComponentOutline drawing for its body, ComponentPin
// flashes for its pins; "%TD" ends it) becomes a component element whose package is found by
// name in the job's package table or made from the outline and pins; a component without a
// body outline becomes a marker pad. Other statements are ignored. Single- (G74) and
// multi-quadrant (G75) arcs are read. Every "%TD" clears the component being collected.
//
// Limits: a line of at most k_max_line bytes, at most k_max_nodes outline points and k_max_pins
// pins per component, coordinates that fit 32 bits and land within the database's range, 1 to 9
// decimals. Reaching one, or any malformed statement, ends the read with an error text in the
// line form "<message>\n<file>\nLine <n>:\n<line>"; the components read before it stay in the
// job. User-interface thread only (it adds to the job's tables).

#include "platform/CString.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class COMPONENT_LAYER_READER {
public:
    static constexpr size_t k_max_line = 65536;
    static constexpr size_t k_max_nodes = 1000000;
    static constexpr size_t k_max_pins = 100000;

    COMPONENT_LAYER_READER(const char* path, int layer);
    ~COMPONENT_LAYER_READER();
    COMPONENT_LAYER_READER(const COMPONENT_LAYER_READER&) = delete;
    COMPONENT_LAYER_READER& operator=(const COMPONENT_LAYER_READER&) = delete;

    // Empty on success, else the error text.
    CString read_component_layer();
    // How many components and marker pads were added.
    int added() const { return added_; }

    // "%s\n%s\nLine %d:\n%s": message, file, line number, raw line.
    CString component_layer_error(const char* message) const;
    // The package index for the component being read; -1 when it has no name.
    int create_component_package();

private:
    struct NODE {
        int kind; // 0 point, 1 counter-clockwise arc centre, 2 clockwise arc centre
        double x, y;
    };

    bool read_line(bool& too_long);
    CString end_component();
    void clear_component();

    CString path_;
    int layer_;
    FILE* file_ = nullptr;
    std::string raw_line_, line_;
    int line_number_ = 0;
    int unit_ = -1;
    CString designator_, package_, footprint_, part_number_;
    bool have_position_ = false;
    double x_ = 0, y_ = 0, rotation_ = 0;
    bool bottom_ = false;
    std::vector<NODE> outline_;
    std::vector<std::pair<double, double>> pins_;
    std::vector<CString> pin_names_;
    int added_ = 0;
};

// Reads a component-layer file into a layer; the error text, or empty on success.
CString read_component_layer_file(const char* path, int layer);
