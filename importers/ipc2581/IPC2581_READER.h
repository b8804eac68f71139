#pragma once
// The IPC-2581 reader: File > Import > IPC-2581 and IPC-2581 files that the import dispatcher
// recognises. One step of the file is imported (the user picks one when there are several):
// its layers become layers of the job (named and typed by the file's LayerDesc), its
// dictionaries D codes (line descriptions, standard and user primitives), its features, holes
// and pads elements with their nets, its padstacks pads and holes, its packages packages of the
// job and its components component elements; step-and-repeats become step-and-repeat blocks.
//
// Every error ends the import through the message interface's Error with "<path>:\n<message>";
// the layers, D codes and elements made until then stay in the job.
//
// Faults mended against what such readers commonly do: a step that reaches itself through its
// step-and-repeats, a negative nx or ny and runaway nesting are refused with an error naming the
// step; a text whose font measures 0 high takes the height of its box; texts and components in
// turned or mirrored steps take the step's whole placement (position, angle and mirroring);
// each drill size gets a drill tool of its own (a drill aperture follows its tool's diameter).
// Beyond the plain vocabulary: standard primitives inside user primitives and features are
// areas; hollow items (FillDesc "HOLLOW") are their outlines drawn with their line
// description; RectRound rounds only its flagged corners; a SlotCavity becomes a slot (a draw
// of a drill tool as wide as its outline); a mirrored component's rotation is stated after its
// mirroring, so it turns the other way in our placement (turned, then mirrored).
//
// Process-wide database state: user-interface thread only.

#include "database/DBP.h"
#include "foundation/geometry_types.h"
#include "geometry/TWO_D_TRANSFORMATION.h"
#include "geometry/lARC.h"
#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace KRV {
class IUserMessages;
}
namespace pugi {
class xml_node;
class xml_document;
} // namespace pugi

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;
struct APERTURE;

// The caption of the choice of step in a file with several (the answer a script gives for it
// goes by this caption, foundation/prompt_answers.h).
inline constexpr const char* k_pick_step_caption = "Pick Step to Import";

// One "Features" element or one user primitive, in file coordinates (database units).
struct FEATURE_GROUP {
    struct TEXT_RECORD {
        CString text;
        lPOINT position; // lower left corner of the first line's box
        int32_t height = 0;
        int font = 0;
    };
    lPOINT location{0, 0};
    double rotation = 0;
    bool mirror = false;
    std::map<unsigned, std::vector<END_PTS>> lines;
    std::map<unsigned, std::vector<lARC>> arcs; // stored clockwise
    std::vector<lPOLYGROUP*> polygons;          // owned
    std::vector<TEXT_RECORD> texts;

    FEATURE_GROUP() = default;
    FEATURE_GROUP(const FEATURE_GROUP&) = delete;
    FEATURE_GROUP& operator=(const FEATURE_GROUP&) = delete;
    ~FEATURE_GROUP();
    // Adds copies of the other's lines, arcs, polygons and texts (location, rotation and mirror
    // stay).
    void merge(const FEATURE_GROUP& other);
};

struct IPC2581_LIMITS {
    int max_step_depth = 64;           // nested step placements
    int64_t max_step_placements = 100000; // step placements over the whole import
};

class IPC2581_READER {
public:
    IPC2581_READER();
    ~IPC2581_READER();
    IPC2581_READER(const IPC2581_READER&) = delete;
    IPC2581_READER& operator=(const IPC2581_READER&) = delete;

    // Imports the file onto layers from first_layer up. Ends normally or through the message
    // interface's Error (which throws; should it return, KRV_EXCEPTION with an empty text).
    void read(const CString& path, int first_layer, KRV::IUserMessages* messages);
    // The same for a document held in memory (tests and the fuzzer); `path` names it.
    void read_buffer(const void* data, size_t size, const CString& path, int first_layer,
                     KRV::IUserMessages* messages);

    IPC2581_LIMITS limits;

    // ----- used by the parts of the reader -----
    [[noreturn]] void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    [[noreturn]] void not_ipc2581();
    // A length or coordinate of attribute `name` of `e` in database units; one beyond the
    // coordinate range (+/-10^9) or not finite is refused with the element and its line.
    int32_t to_db(double value, const pugi::xml_node& e, const char* name);
    // The line of the document an element starts on (0 when not known).
    int line_of(const pugi::xml_node& e) const;
    int32_t required_length(const pugi::xml_node& e, const char* name);
    int32_t required_nonzero_length(const pugi::xml_node& e, const char* name);
    double required_real(const pugi::xml_node& e, const char* name);
    lPOINT required_point(const pugi::xml_node& e, const char* x, const char* y);
    lPOINT location_of(const pugi::xml_node& e);
    // A point through the running placement `t`; refused, naming the element `e` that places
    // it and its line, when the place it comes to is beyond the coordinate range (a turn and a
    // placement can take a point that is within it out of it).
    lPOINT placed(const TWO_D_TRANSFORMATION& t, const lPOINT& p, const pugi::xml_node& e);
    // The same check for every point of a box (the extent of a group about to be transformed).
    void check_placed(const TWO_D_TRANSFORMATION& t, const lRECT& box, const pugi::xml_node& e);
    // Refuses a step that the placements so far (the current transform) put beyond the
    // coordinate range, naming the placing element, its line and the step.
    void check_step_place(const char* element, int line, const CString& step);
    void read_xform(const pugi::xml_node& e, double& rotation, bool& mirror);
    double units_factor(const char* text, bool present);
    int layer_of_ref(const pugi::xml_node& e);
    int layer_for_name(const CString& name, int type, bool negative);

    // Geometry items.
    std::unique_ptr<lPOLYGROUP> read_contour(const pugi::xml_node& e);
    std::unique_ptr<FEATURE_GROUP> read_feature_items(const pugi::xml_node& e);

    // Dictionaries and shapes.
    unsigned resolve_shape(const pugi::xml_node& e, double rotation, bool mirror);
    // The line of an outline: the element's line description, else the zero-width default.
    unsigned outline_slot(const pugi::xml_node& e);
    enum class STANDARD_SHAPE { none, aperture, outlines };
    STANDARD_SHAPE standard_shape(const pugi::xml_node& p, const char* name, APERTURE& a,
                                  std::vector<lPOLYGROUP*>& groups);

    // The layer map (name to layer number) and the steps as read; for tests.
    const std::map<CString, int>& layer_map() const { return layer_map_; }
    int next_layer() const { return next_layer_; }

private:
    struct IMPL;
    void run(pugi::xml_document& doc, int first_layer);
    void define_layer(const pugi::xml_node& layer);
    void import_step(const pugi::xml_node& step);
    void import_step_by_name(const CString& name);
    void read_profile(const pugi::xml_node& step);
    void set_place(int layer);
    void select_region(int kind, unsigned slot, bool positive);
    void release_region();
    void clear_sr_cache();

    void read_line_dictionary(const pugi::xml_node& e);
    void read_standard_dictionary(const pugi::xml_node& e);
    void read_user_dictionary(const pugi::xml_node& e);
    unsigned line_desc_dcode(const pugi::xml_node& e);
    unsigned slot_for_aperture(const APERTURE& aperture);
    unsigned custom_slot(const char* name, const lPOLYGROUP_CHAIN& chain);
    unsigned custom_slot_of(const char* name, const FEATURE_GROUP& primitive);

    void read_layer_features(int layer, const pugi::xml_node& e);
    DBP add_pad(int layer, lPOINT point, bool positive, const pugi::xml_node& e);
    // A slot (SlotCavity): a draw of a drill tool as wide as the outline, along its length.
    void add_slot_cavity(int layer, bool positive, const pugi::xml_node& e, const CString& net);
    unsigned hole_slot(const CString& plating, int32_t diameter);
    void set_net(const DBP& element, const CString& net);
    // The component and pin the element names ("componentRef" and "pin", else a "PinRef"
    // child) become the pad's component properties.
    void set_pad_component(const DBP& pad, const pugi::xml_node& e);
    void add_text(const FEATURE_GROUP::TEXT_RECORD& record, const pugi::xml_node& features);
    unsigned text_dcode();

    void read_padstack(const pugi::xml_node& e);
    void read_package(const pugi::xml_node& e);
    void read_component(const pugi::xml_node& e);
    void read_bom(const pugi::xml_node& e);

    void push_units(double factor) { units_.push_back(factor); }
    void pop_units() { units_.pop_back(); }

    CString path_;
    KRV::IUserMessages* messages_ = nullptr;
    const char* text_ = nullptr; // the document as read, while it is read
    size_t text_size_ = 0;
    int place_layer_ = 0;
    int place_sublayer_ = -1;
    TRANSFORMATION_STACK transforms_;
    std::vector<double> units_;
    int first_layer_ = 1;
    int next_layer_ = 1;
    const pugi::xml_node* step_container_ = nullptr;
    unsigned default_dcode_ = 0;
    std::map<CString, int> layer_map_;
    std::map<CString, unsigned> shape_map_;
    std::map<CString, std::unique_ptr<FEATURE_GROUP>> user_primitives_;
    std::map<std::pair<int, unsigned>, std::map<std::pair<int32_t, int32_t>, DBP>> pad_map_;
    std::map<CString, CString> package_descriptions_;
    std::vector<CString> active_steps_; // the step path being imported
    int64_t step_placements_ = 0;
    void add_array_reach(int nx, int ny, int32_t dx, int32_t dy, int sign);
    template <class REFUSE> void check_array_copies(double x, double y, REFUSE&& refuse) const;
    // How far the copies of the step-and-repeat arrays being imported move a point, in
    // database units: the sums of every active array's (n - 1) * pitch below and above zero.
    double reach_lo_x_ = 0, reach_hi_x_ = 0, reach_lo_y_ = 0, reach_hi_y_ = 0;
    int text_font_ = -1;
};

// The import dispatcher's road: reads the file onto layers from first_layer up with the
// program's message interface (progress under "Importing IPC-2581"). False when the import
// ended on an error (reported).
bool import_ipc2581(const CString& path, int first_layer);

// Makes the import dispatcher read IPC-2581 files with import_ipc2581.
void install_ipc2581_import_hooks();
