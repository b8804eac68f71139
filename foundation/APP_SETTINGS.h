#pragma once
// APP_SETTINGS: the one option record of all subsystems, and its settings file.
//
// The record is a little-endian byte image whose layout is the settings file's format: a 20-byte
// header {signature 0xC96B28F9, signature 0x17AAD29F, reserved, version 35, image size} and the
// options at fixed byte offsets (counted from the image's start, header included). Fields are
// reached through typed handles, Setting<T>{offset}; the named handles below cover the fields
// with a known role, and a subsystem that owns more fields declares its own handles in its own
// header. New fields are added at offsets beyond the current image (raising k_image_size), never
// by moving a field: a shorter image of the same version then fills the front of the record and
// the new fields keep their defaults.
//
// Options that live elsewhere while the program runs (NC export options, job frame, messages
// mode, resolution, display unit, undo limit) are copied out of the record after a load and
// into it before a save by hooks that their owners register (add_load_hook / add_save_hook).

#include "foundation/values_with_units.h"
#include "platform/CString.h"
#include "platform/LOGFONT.h"
#include "platform/settings_folder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

template <class T> struct Setting {
    static_assert(std::is_trivially_copyable_v<T>);
    uint32_t offset;
};

struct StoredRect {
    int32_t x1, y1, x2, y2;
};

// The six analysis options in compact form (lengths in tenths of a mil, or in microns when the
// display unit is metric).
struct SettingsCompactRecord {
    uint16_t word_a;
    uint16_t word_b;
    int32_t length_a;
    int32_t length_b;
    int32_t flag;
    int32_t length_c;
};

struct ScaleTextValue {
    int unit;
    double factor;
};

class APP_SETTINGS {
public:
    static constexpr uint32_t k_signature1 = 0xC96B28F9u;
    static constexpr uint32_t k_signature2 = 0x17AAD29Fu;
    static constexpr uint32_t k_version = 35;
    static constexpr uint32_t k_header_size = 20;
    static constexpr uint32_t k_image_size = 4352;

    APP_SETTINGS();

    // The frame a new job gets and the frame dialog's "To Default": 20000 by 16000 mil from the
    // origin, in database units of the settings' resolution.
    StoredRect default_job_frame() const;

    uint8_t* image() { return image_.data(); }
    const uint8_t* image() const { return image_.data(); }

    template <class T> T get(Setting<T> field) const {
        T value;
        std::memcpy(&value, image_.data() + field.offset, sizeof(T));
        return value;
    }
    template <class T> void set(Setting<T> field, const std::type_identity_t<T>& value) {
        std::memcpy(image_.data() + field.offset, &value, sizeof(T));
    }
    // A zero-terminated text field of `size` bytes at offset (truncated to size - 1 on set).
    CString get_text(uint32_t offset, uint32_t size) const;
    void set_text(uint32_t offset, uint32_t size, const char* text);

    // mode 1 load, 0 save, 2 delete the file; name is the file's base name (".cfg" appended).
    // Loading decides g_settings_path; save and delete do nothing before a load.
    void persist(int mode, const char* name);
    // Restores every option of the record to its default.
    void reset_to_defaults();
    void reset_layer_colours();
    ScaleTextValue parse_scale_text() const;
    int count_if_enabled() const;
    SettingsCompactRecord to_compact_record() const;
    void from_compact_record(const SettingsCompactRecord& record);

    using Hook = std::function<void(APP_SETTINGS&)>;
    // Hooks run after a load (to apply values) and before a save (to collect them), in the
    // order of registration.
    static void add_load_hook(Hook hook);
    static void add_save_hook(Hook hook);

private:
    void load(const CString& path);
    void save(const CString& path);
    void apply_defaults_where_damaged(const APP_SETTINGS& defaults);

    alignas(8) std::array<uint8_t, k_image_size> image_{};
};

extern APP_SETTINGS g_app_settings;
extern CString g_settings_path;

namespace settings_field {
inline constexpr Setting<uint32_t> signature1{0};
inline constexpr Setting<uint32_t> signature2{4};
inline constexpr Setting<uint32_t> layout_version{12};
inline constexpr Setting<uint32_t> image_size{16};
inline constexpr Setting<uint32_t> edit_option_word{28};
inline constexpr Setting<int32_t> default_dcode{84};
inline constexpr Setting<int32_t> frame_margin_x{88};
inline constexpr Setting<int32_t> frame_margin_y{92};
inline constexpr Setting<int32_t> snap_tolerance{96};
inline constexpr Setting<uint8_t> view_flags{100};
inline constexpr Setting<uint8_t> view_flags2{101};
inline constexpr Setting<int8_t> user_unit{102};
inline constexpr Setting<uint8_t> pick_flags{128};
inline constexpr Setting<StoredRect> stored_frame{288};
inline constexpr Setting<uint32_t> undo_memory_limit{388};
inline constexpr Setting<uint8_t> save_options{392};
inline constexpr Setting<StoredRect> job_frame{444};
inline constexpr Setting<int8_t> messages_mode{460};
inline constexpr Setting<std::array<uint8_t, 3>> gerber_export_format{461};
inline constexpr Setting<std::array<uint32_t, 11>> analysis_colours{468};
inline constexpr Setting<uint8_t> select_flags{557};
inline constexpr Setting<uint16_t> job_option_word1{826};
inline constexpr Setting<uint32_t> job_option_word2{828};
inline constexpr Setting<std::array<uint8_t, 256>> layer_colours{844};
inline constexpr Setting<uint8_t> frame_include_scratch{1116};
inline constexpr Setting<uint8_t> polygon_wf_method{1224};
inline constexpr uint32_t scale_text_offset = 1473;
inline constexpr uint32_t scale_text_size = 15;
inline constexpr Setting<int32_t> enabled_count{1508};
inline constexpr uint32_t stencil_texts_offset = 1514; // ten texts of 15 bytes
inline constexpr uint32_t stencil_text_size = 15;
inline constexpr Setting<uint8_t> count_enabled_flag{1664};
inline constexpr Setting<LOGFONT> layer_bar_font{1808};
inline constexpr Setting<std::array<uint8_t, 255>> default_layer_colours{1868};
inline constexpr Setting<int32_t> resolution{2244};
inline constexpr Setting<uint8_t> show_layer_type{3100};
// Fields the shell and the export options name.
inline constexpr Setting<double> print_scale_factor{420};
inline constexpr Setting<uint8_t> print_content{428};
inline constexpr Setting<uint8_t> print_flags{429};
inline constexpr Setting<uint8_t> pads_contrast_bypass{824};
inline constexpr Setting<uint8_t> aoi_crm_flag{1111};
inline constexpr Setting<uint8_t> no_custom_colours_from_job{1130};
inline constexpr Setting<uint8_t> orthogonal_stretch_only{1356};
inline constexpr Setting<uint8_t> transcode_report_mode{1505};
inline constexpr Setting<int32_t> toolbar_button_size{1760};
inline constexpr Setting<uint8_t> print_inside_frame_only{1781};
inline constexpr Setting<uint8_t> zoom_on_selection_centre{2224};
inline constexpr Setting<int32_t> print_header_offset{2848};
inline constexpr Setting<uint8_t> pin1_rendering{2853};
inline constexpr Setting<uint8_t> print_mirror_x{2854};
inline constexpr Setting<uint8_t> info_to_clipboard{2914};
} // namespace settings_field
