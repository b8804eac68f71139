#pragma once
// What the CAMTEK AOI output needs to know: the machine's parameter file "camtek.ini" (read
// once per process by our own INI reader), the user's choices for one reference (job name,
// resolution, calibration, thickness, transform, learn type values, server) with their text
// form for automation, and the pixel size from the machine's resolution tables.
//
// The ini path and the output root OUTDIR are kept in the registry profile section "CAMTEK"
// ("INI", "OUTDIR"); "SERVEROUTDIR" beside them is the output root as the AOI server sees it
// (by default OUTDIR itself). A load that fails discards the record, so the next operation
// reads the file again; values that would make later arithmetic meaningless (frame sizes of 0)
// fail the load. Process-wide state; user-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "foundation/ITEM_LIST.h"
#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The INI reader: "[section]" lines and "key=value" lines; section and key names ignore case;
// a value is cut at its first ";" and trimmed; at most 80 characters are kept.
class CAMTEK_INI {
public:
    // Reads the file (at most 1 MB); false when it cannot be read (the reason in error()).
    bool load(const char* path);
    bool load_text(const std::string& text);
    // The value as read (cut at ";", trimmed, 80 characters), or `missing` when the key is not
    // there. `raw_empty` is set when the key stands with nothing after "=".
    CString value(const char* section, const char* key, const char* missing,
                  bool* raw_empty = nullptr) const;
    const CString& error() const { return error_; }

private:
    struct ENTRY {
        std::string value;
        bool raw_empty = false;
    };
    std::map<std::string, ENTRY> entries_; // "section\nkey", lower case
    CString error_;
};

struct USER_RES {
    double resolution = 0.0; // mils
    int32_t magnification = 0;
};

struct COMBO_LIST {
    const char* key = "";
    ITEM_LIST choices{", "};
    CString value;
};

struct AOI_PARAMETERS {
    // Frame grid of the reference writer (mils).
    double origin_x = 0, origin_y = 0, far_x = 0, far_y = 0;
    double overlap_x = 0, overlap_y = 0;
    int32_t use_float_overlap = 0;
    int32_t table_width = 0, table_height = 0;
    int32_t frame_width = 0, frame_height = 0;
    int32_t frames_x = 0, frames_y = 0;
    double min_overlap_x = 0, min_overlap_y = 0;
    int32_t board_layer = 0, board_layer_count = 0;
    int32_t thickness = 10;
    int32_t shape_number = 1;
    uint8_t calibration = 2;
    uint8_t design = 0;
    int32_t magnification_count = 0;
    int32_t magnification = 0;
    int32_t resolution_type = 0;
    double resolution = 0.4;
    double pixel_size = 0.0;
    std::vector<double> magnification_values;
    std::vector<USER_RES> resolution_tables[2];
    double x_stretch = 1.0, y_stretch = 1.0;
    uint8_t mirror = 0;
    uint8_t rotation = 0;
    uint8_t negative = 0;
    COMBO_LIST learn_types[5];
    COMBO_LIST server;
    int32_t socket_number = 120;
    int32_t winsock = 1;
    int32_t include_drill = 1;
    CString job_name;
    CString layer_folder;
    CString file_path;

    AOI_PARAMETERS();
};

// The record, null until load_camtek_parameters made it.
extern std::unique_ptr<AOI_PARAMETERS> g_aoi_parameters;
// The ini path, the output root and the output root as the server sees it (empty until
// fetched from the profile).
extern CString g_camtek_ini_path;
extern CString g_camtek_outdir;
extern CString g_camtek_server_outdir;
// The registry key of the application's profile ("<profile>\CAMTEK" holds the values); filled
// by the application shell. While empty the defaults are used and nothing is stored.
extern CString (*g_camtek_profile_key)();
namespace camtek_field {
// The CRM flag: when not 0 the server signal sends the folder path with its trailing separator.
inline constexpr Setting<uint8_t> crm{4016};
} // namespace camtek_field

extern const char* const g_aoi_calibration_names[20];
extern const char* const g_aoi_design_names[7];
extern const char* const g_aoi_parameter_keys[22]; // null-terminated

// Shows "CAMTEK AOI\n" and the text as an error.
void aoi_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True at once when the record exists; else makes it and reads the ini file. False (reported)
// when a required key is missing or empty, FILE_CONVENTION is not 2, FRAME_WIDTH is not a
// positive multiple of 8 or FRAME_HEIGHT not positive; the record is then discarded.
bool load_camtek_parameters();
// Stores a new ini path (profile too) and discards the record; nothing for an empty path or
// the same one ignoring case.
void set_camtek_ini_path(const char* path);
// The magnification and pixel size of the chosen resolution; false when no row matches.
bool determine_aoi_resolution();
// Every parameter as "key=value" items.
void aoi_parameters_text(ITEM_LIST& out);
// One "key=value" item for key number `key` (see g_aoi_parameter_keys). False for an empty
// value, an unknown calibration or design, a job name that is not one plain folder name, or a
// server the ini file does not list.
bool set_aoi_parameter(CString& item, int key);

// The automation members.
CString CAMTEKParameters();
bool SetCAMTEKParameters(const char* text);
CString CAMTEKINI();
void SetCAMTEKINI(const char* path);
// Whether a job name is one plain folder name (no separators, not "." or "..", no control
// characters, not empty).
bool is_plain_folder_name(const char* name);

// The status texts of the AOI server's answer byte: "" for 0 and 3, the refusal or failure
// text otherwise (statuses 11 to 255 "Unknown status code (%d)").
CString aoi_status_text(int status);
// The request of one layer folder: 0x01, the count, the path bytes, "0". Without the CRM flag
// the trailing separator is not sent (the flag is camtek_field::crm of the settings).
std::string aoi_server_request(const char* folder_path, bool crm);
// Timeouts of the server signal, milliseconds.
extern int g_aoi_connect_timeout_ms;
extern int g_aoi_reply_timeout_ms;
// Signals the server that the current layer folder (g_aoi_parameters->layer_folder, as the
// server sees it) is ready: true when the signal is off or the server answered 0; false after
// an AOI error box (no connection, a refusing or failing status, the connection ending before
// status 0, no answer within the timeout) or a user abort.
bool signal_aoi_server();
