#pragma once
// Loading the ODB++ neutral text directory into the job: the definition files (units, layers,
// drill tools, apertures and symbols) and every layer file with its feature files, nested
// step-and-repeat layer files and component files. Layers are filled upward from the first
// layer the caller gives; each identifier of LayersSetup.txt whose file adds nothing leaves its
// layer to the next one. D codes are entered from number 100 up (an identical aperture is
// reused), drill tools keep their number unless the job holds it for another tool, components
// join the job's packages. After the load the outer copper, mask, silk and paste layers are
// paired into their top and bottom types and drill spans named in a drill layer's name become
// via layers.
//
// Faults in the files end the load with NEUTRAL_SYNTAX_ERROR (the file, the line and what is
// wrong), "Too many layers", "Cannot create shape: %s" and "Step and repeat with zero offset"
// as KRV_EXCEPTION texts; warnings go through the messages (declining ends the load). Names in
// the files are plain file names of the directory (neutral_child_path); a feature symbol that
// includes itself, or nests too deep, is a syntax error. What was loaded before a failure stays
// in the job: the caller decides what to take back. One reader per import; user-interface
// thread only.

#include "geometry/TWO_D_TRANSFORMATION.h"
#include "importers/odb/neutral_features.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace KRV {
class IUserMessages;
}

class NEUTRAL_READER {
public:
    struct RANGE {
        int first = 1;
        int last = 0; // below first when nothing was loaded
    };

    NEUTRAL_READER(const std::filesystem::path& directory, KRV::IUserMessages* messages);
    // Removes the D codes the reader created that nothing uses.
    ~NEUTRAL_READER();
    NEUTRAL_READER(const NEUTRAL_READER&) = delete;
    NEUTRAL_READER& operator=(const NEUTRAL_READER&) = delete;

    RANGE load(int first_layer);

    // Database units per file unit (after Job.txt was read).
    double scale() const { return scale_; }
    // The most elements (pads, traces, polygons, ...) one load may add, symbol copies included.
    int64_t element_limit = 20000000;

private:
    struct FEATURE_SYMBOL {
        bool extra_flag = false;
        double angle = 0;
        std::string text;
    };
    struct LAYER_RECORD {
        std::string name;
        int type = 255;
        bool active = false;
        bool negative = false;
    };

    void read_job();
    void read_layers_setup();
    void read_tools();
    void read_dcodes();
    void read_feature_nets();
    // Gives the element just added (the cursor's) the net of a record's net link.
    void give_net(int net);
    void read_layer(int id, int layer);
    void read_feature_text(const std::string& text, const std::string& file, int depth);
    void take_feature(const NEUTRAL_FEATURE& f, const std::string& file, int depth);
    void read_component_file(const std::filesystem::path& file);
    void finish_surface();
    void postprocess(const RANGE& range);

    int dcode_for_symbol(const std::string& name, const std::string& file);
    int add_dcode(const struct APERTURE& aperture, const std::string& name);
    int add_dcode_rotated(const struct APERTURE& aperture, const std::string& name, double angle,
                          bool flag);
    int custom_to_f_dcode();
    int text_dcode(int32_t width);
    void set_polarity(bool clear);
    void select_region(int kind, int slot, bool clear);
    void close_region();
    lPOINT point(double x, double y, bool transform) const;
    int32_t length(double v) const;
    void count_element();
    [[noreturn]] void syntax_error(const std::string& file, const std::string& why) const;

    std::filesystem::path directory_;
    KRV::IUserMessages* messages_;
    double scale_ = 0;
    int layer_ = 0;
    int polarity_ = 0; // -1 dark, -2 clear, 0 none yet
    int region_kind_ = -1, region_slot_ = -1;
    std::vector<int> order_;
    std::map<int, LAYER_RECORD> layers_;
    std::map<std::string, int> dcode_names_;
    std::vector<int> created_slots_;
    std::set<int> used_slots_;
    std::map<std::string, FEATURE_SYMBOL> feature_symbols_;
    std::set<std::string> expanding_; // feature symbols being read (self-inclusion guard)
    std::map<int, int> tools_; // file tool number -> job tool
    std::map<int, int32_t> tool_diameters_;
    std::map<int, uint32_t> tool_types_;
    TRANSFORMATION_STACK transform_;
    int transform_depth_ = 0;
    int64_t elements_ = 0;
    bool trace_shape_warned_ = false;
    // The surface being read: its polygons, in file order.
    std::vector<NEUTRAL_FEATURE> surface_;
    std::string current_file_;
    std::vector<int32_t> net_words_; // FeatureNets.txt, line k is net k + 1
    int outer_net_ = 0;              // the net of the pad whose feature symbol is being read
    int surface_net_ = 0;            // the net of the surface being collected
    int surface_number_ = 0;
    bool surface_clear_ = false;
};

// The pairing of the loaded layers' types (in stacking order): the first signal (or plane)
// layer becomes the top copper, the last the bottom copper, and the first and last mask, silk
// and paste layers their top and bottom types, unless the job names them so already.
void pair_neutral_layer_types(std::vector<uint8_t>& types);

