#pragma once
// Record tags and element kind codes of the job file, shared by its writer and reader.

#include <cstdint>

enum JOB_TAG : uint8_t {
    k_tag_layer_table = 0,
    k_tag_dcodes = 1,
    k_tag_tool_types = 2,
    k_tag_job_setup = 3,
    k_tag_marker = 4,
    k_tag_current_layer = 5,
    k_tag_invalid = 7,
    k_tag_view = 10,
    k_tag_long_name = 17,
    k_tag_plotter_resolution = 18,
    k_tag_net_names = 20,
    k_tag_reference_layer = 21,
    k_tag_coordinate_flags = 22,
    k_tag_layer_desc = 23,
    k_tag_property_names = 24,
    k_tag_element_properties = 25,
    k_tag_limit_frames = 26,
    k_tag_tool_diameters = 27,
    k_tag_colours = 28,
    k_tag_layer_text = 29,
    k_tag_tool_params = 30,
    k_tag_packages = 31,
    k_tag_components = 32,
    k_tag_dcode_angles = 33,
    k_tag_resolution = 34,
    // 256 bytes, one per tool number: 1 where the tool's type (tag 2) is a default that nothing
    // stated. Written from version 2 (readers skip tags they do not know by their length), only
    // when some tool has one; a file without it states every type.
    k_tag_tool_type_defaults = 35,
    k_tag_end = 100,
    k_tag_end_with_nets = 101,
};

// File kind codes of the element section.
enum : uint32_t {
    k_file_kind_pad = 0,
    k_file_kind_trace = 1,
    k_file_kind_arc = 2,
    k_file_kind_sr = 3,
    k_file_kind_polygon = 4,
    k_file_kind_text = 5,
    k_file_kind_path = 6,
    k_file_kind_component = 7,
};

// Indexed by element kind 0..7.
inline constexpr uint32_t k_file_kind_of_element[8] = {0, 1, 2, 4, 6, 7, 3, 5};
// Indexed by file kind code 0..7.
inline constexpr int k_element_of_file_kind[8] = {0, 1, 2, 6, 3, 7, 4, 5};

// Payload sizes of the known tags in files below version 2, which have no length fields
// (-1: the tag has its own framing or is not expected there).
int job_tag_fixed_size(int tag);
