#pragma once
// The options the Gerber reader works with, copied from the user's settings before each import
// (init_gerber_options) and adjusted by the import front ends per file. The readers never read
// the settings themselves.

#include "gerber_nc_import/GERBER_FORMAT.h"

#include <cstdint>
#include <string>

// What a read does with the G04 comments the Gerber reader's own handling leaves alone (the
// text after "G04", trimmed): converted files that carry records of their own in comments hand
// one to their read. It answers false for a record it does not know (after reporting it): the
// reading of the file then ends with failure.
using GERBER_COMMENT_HANDLER = bool (*)(const std::string& text);

// Bits of IMPORT_OPTIONS::flags.
enum : uint32_t {
    k_import_macro_rotation_clockwise = 1u << 0,
    k_import_isolated_d01_is_draw = 1u << 1,
    k_import_keep_all_flashes = 1u << 2,
    k_import_d03_modal = 1u << 3,
    k_import_d04_to_d09_allowed = 1u << 4,
    k_import_inexact_arcs_move_centre = 1u << 5,
    k_import_keep_given_format = 1u << 6,
    k_import_autoload_apertures = 1u << 7,
    k_import_auto_transcode = 1u << 8,
    k_import_ln_sets_layer_name = 1u << 9,
    k_import_names_relative_to_cwd = 1u << 10,
    k_import_names_relative_to_import_folder = 1u << 11,
    k_import_layer_names_without_folder = 1u << 12,
};

struct IMPORT_OPTIONS {
    GERBER_FORMAT format;
    uint32_t flags = 0;
    uint32_t data_after_m02 = 0;      // 0 new layer, 1 same layer, 2 discard what follows
    uint8_t rotation_centre = 1;      // 0 centre of each primitive, 1 aperture centre
    uint8_t negative_layer_start = 2; // 0 LPD, 1 LPC, 2 automatic
    uint8_t m00_handling = 2;         // 0 end of program, 1 ignore, 2 increment tool
    uint8_t end_of_block = 0;         // 0 "*" or "$", 1 CR or LF, 2 automatic
    uint8_t x2_file = 0;              // the reader's own: the file being read carries X2 attributes
    uint8_t correct_self_intersections = 0;
    uint8_t well_forming_method = 0;
    uint8_t assume_d2_after_dcode = 1; // 1 assume D2 (move), 0 keep the last D command
    uint8_t map_c_to_n_on_drill = 1;
    uint32_t zero_length_draws = 2; // 2 make pads, 1 ask, 0 ignore
    uint8_t text_code = 0;
    // The reader's own, for one read: the comment handler of the file being read (null: none).
    GERBER_COMMENT_HANDLER comment_handler = nullptr;

    bool has(uint32_t bit) const { return (flags & bit) != 0; }
    void set(uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
};

// The user's Gerber import settings as the option pages keep them (values of the pages, not
// yet the reader's encoding). The settings file stores them (import_settings.h); the polygon
// well-forming method is the option record's own (settings_field::polygon_wf_method).
struct GERBER_IMPORT_SETTINGS {
    uint8_t rs274x_flags = 0;            // bit 0 clockwise macro rotation, bit 1 LN names layer
    uint8_t interpretation_flags = 0x60; // bits 0 D03 modal, 1 D04-D09, 2 isolated D01, 5 keep
                                         // all flashes, 6 move centre of inexact arcs
    uint8_t autoload_apertures = 0;
    uint8_t pick_and_load_flags = 0x08; // bit 3 auto-transcode
    uint8_t directory_options = 0x02;   // bit 0 remember directories, bit 1 current directory
    uint32_t data_after_m02 = 0;
    uint8_t rotation_centre = 1;
    uint8_t negative_layer_start = 2;
    uint8_t m00_handling = 2;
    uint8_t end_of_block = 0;
    uint8_t correct_self_intersections = 0;
    // bit 0 all aperture files use the same units, bit 1 Gerber units as the aperture file,
    // bit 2 aperture information inside the Gerber file (the autoloaded aperture files).
    uint8_t aperture_import_flags = 0;
    uint8_t assume_d2_after_dcode = 1;
    uint8_t map_c_to_n_on_drill = 1;
    uint8_t zero_length_setting = 0; // 0 make pads, 1 ask, 2 ignore
    uint8_t text_code = 0;           // 0 ASCII, 1 EBCDIC, 2 EIA
    GERBER_FORMAT format;
};

extern IMPORT_OPTIONS g_import_options;
extern GERBER_IMPORT_SETTINGS g_gerber_import_settings;

// Fills the record from the defaults (defaults true) or from g_gerber_import_settings. The
// Gerber format is taken from the settings, never from the defaults.
void init_gerber_options(IMPORT_OPTIONS& record, bool defaults);
// init_gerber_options from the settings; in an interactive run of a Gerber import (kind 0),
// settings that depart from the RS-274X definition ask warning 87, whose No throws
// USER_CANCEL_EXCEPTION.
void check_gerberx_options(IMPORT_OPTIONS& record, uint32_t import_kind);
// Copies the polygon repair options from the settings.
void refresh_polygon_options(IMPORT_OPTIONS& record);
