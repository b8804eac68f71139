#pragma once
// The NC drill and rout reader: one Excellon, Wessel or Sieb & Meyer program read into the tool
// map (NCDataMap) and transferred into the job at each end of program. The whole file is held
// in memory; blocks are lines. Reading never writes to the job before a transfer.
//
// A drill file is outside input: every malformed block is warned about once per code (warning
// texts of the error table, "Block will be ignored") and skipped; a No to a warning, a missing
// digit, a coordinate beyond +/-1,000,000,000 database units and coordinates inside the header
// end the read with NC_READ_ABORT (the message has been given with the file and line). Numbers
// of any length are read without overflow; the pattern and level stacks hold at most 20 entries.
// One reader at a time, on the user-interface thread.

#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/FILE_FUNCTION.h"
#include "gerber_nc_import/NCToolData.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"

#include <cstdint>
#include <string>
#include <vector>

// Thrown to end a read; the message has been given (code: the error-table code, or 0 for a
// declined question).
struct NC_READ_ABORT {
    int code = 0;
    int line = 0; // the file's line where reading stopped (counting every line from 1)
};

struct NC_UNITS_FORMAT {
    int32_t units = 0; // 0 not stated, 1 inch, 2 metric
    int32_t zeros = 0; // 0 not stated, 1 leading zeros omitted, 2 trailing zeros omitted
    int32_t integer_digits = -1;
    int32_t decimal_digits = -1;
    bool stated() const { return units || zeros || integer_digits >= 0 || decimal_digits >= 0; }
};

// "METRIC,TZ,000.000", "INCH,LZ", "INCH,2" ...: units, zero suppression and digits.
NC_UNITS_FORMAT ParseNcUnitsFormat(const CString& text);
// ";FILE_FORMAT=4:4" or a comment naming a "format" with leading/trailing, mm/inch and 2.4.
NC_UNITS_FORMAT ParseFileFormatComment(const CString& text);
// Dialect of the text: 6 Excellon, 7 Wessel, 8 Sieb & Meyer, 9 router tab file, 16 unknown.
int nc_guess_dialect(const std::string& text);

// How the reader treats the codes of the options pages.
struct NC_READER_SETTINGS {
    uint8_t ignore_zero_set = 0;
    uint8_t block_delete = 0; // 0 follow BLKD, 1 read in always, 2 delete always
    uint8_t m00 = 0;          // 0 end of program, 1 ignore, 2 increment tool
    uint8_t format2 = 0;
    bool keep_format = false;  // the options' format is kept: no guessing, no format statements
    bool renumber_all = false; // every tool is checked against the job's tool table
};

class NCImport : public NCDataMap {
public:
    NCImport(const NC_IMPORT_OPTIONS& options, const NC_READER_SETTINGS& settings);
    ~NCImport() override;

    // Reads the program text (the file's bytes) named `file_name` in messages. origin: database
    // units subtracted from every absolute coordinate. Throws NC_READ_ABORT.
    void read(const std::string& text, const CString& file_name, double origin_x = 0,
              double origin_y = 0);

    // The base transfer; when anything was stored the sink's layer becomes a drill layer with
    // the FileFunction span (the sink decides whether that makes it a via-drill layer).
    void transfer(int file_type, bool renumber_all) override;

    const NC_IMPORT_OPTIONS& options() const { return options_; }
    // For a program that does not say which zeros it omits: the format it was read with as
    // recognised from its text ("inch 2.4, leading zeros omitted"; empty when the file states
    // its own, the options' format is kept or there was nothing to recognise), and whether the
    // evidence left doubt (the user was asked).
    const CString& recognised_format() const { return recognised_format_; }
    bool recognised_with_doubt() const { return recognised_with_doubt_; }
    int language() const { return options_.language; }
    // The FileFunction attribute's layer kind, span and plating.
    const FILE_FUNCTION& file_function() const { return file_function_; }

private:
    friend struct NcFieldParser;
    // The line of the file where the current block starts (from 1).
    int block_line() const;

    // Blocks and fields.
    bool read_block();
    bool at_end() const { return cur_ >= block_.size(); }
    int peek() const { return cur_ < block_.size() ? (unsigned char)block_[cur_] : 0; }
    int read_code(int max_digits, bool optional);
    bool read_code_if_digit(int max_digits, int& out);
    double read_number();
    std::string read_number_text();
    double read_value();
    int read_scaled_int(int width);
    double read_tenths();
    void skip_blanks();
    bool rest_contains(const char* word, bool ignore_case = false) const;

    // Coordinates.
    lPOINT read_abs_xy();
    lPOINT read_rel_xy();
    lPOINT read_point();
    lPOINT mirror(lPOINT p) const;
    void set_zero_here();
    void check_point(lPOINT p);
    // The whole circle lies within the coordinate range (error 4 otherwise).
    void check_circle(lPOINT centre, int32_t r);
    void add_hit(lPOINT p);
    void check_and_add_hit(lPOINT p);

    // Messages.
    void block_warning(int code, const char* extra = "Syntax error");
    void syntax_warning(const char* extra = "Syntax error") { block_warning(37, extra); }
    [[noreturn]] void abort_read(int code);
    bool check_tool_number(int number);

    // Before an Excellon program whose format is not kept: the format the text shows, for the
    // parts it does not state. A declined doubt ends the read.
    void recognise_number_format(const std::string& text);

    // State.
    void reset_state();
    void finish_program();
    void reapply_format();
    // A T code of the program. Tool 0 is a tool when the program gave it a size ("T0C0.006"),
    // otherwise T0 unloads the tool and the next hit takes the next tool number.
    int select_tool(int number);
    // Loads tool 0 for its definition; select_tool(0) after the definition keeps it loaded only
    // when it now has a size.
    void load_tool_zero();
    // No tool loaded: the start of a program, a "%" rewind.
    void unload_tool();
    NCToolData* current_tool();
    void push_pattern_entry();
    void free_patterns();

    // Excellon header, tools and comments.
    void read_excellon_header();
    void apply_units_format(const NC_UNITS_FORMAT& f, bool from_statement);
    void read_units_statement(const CString& text);
    // M71/M72, G70/G71: the file's units; the number format follows unless it is kept.
    void announce_units(bool metric);
    void read_tool_definition(int number);
    void read_comment();
    void set_aperture_function(const std::vector<CString>& items);
    // Whether the file function read so far states the plating of all the file's holes
    // ("Plated" or "NonPlated" drill or rout data, not "MixedPlating").
    bool plating_stated_by_file_function() const;
    double tool_size_factor(int unit) const;

    // Excellon body.
    void read_excellon_program();
    int read_excellon_field(int flags);
    bool read_excellon_g_code();
    bool read_excellon_m_code(int repeat);
    void repeat_holes(int count);
    bool add_slot(lPOINT p1, lPOINT p2);
    void add_circle(lPOINT centre, int32_t diameter);
    bool add_canned_text(bool vertical);
    int repeat_pattern(int count);
    bool read_pattern_step(lPOINT& step, uint8_t& mirror_bits);
    void rout_circle(lPOINT centre, bool ccw, bool mode);
    void finish_rout_path();
    void add_rout_edge();
    void hole_row(int count, double x, double y, double dx, double dy, bool along_y);
    void dip_holes();
    void lpack_holes();
    void end_of_program_code();
    void recompute_last_xy();

    // Wessel and Sieb & Meyer.
    void read_wessel_program();
    void read_sieb_meyer_program();
    void sm_prepass_block(size_t& body_start, int& body_block);
    void sm_read_tool_section(size_t offset);
    void sm_store_tool(TOOL_DESC record);
    bool sm_read_block(int& mode, lPOINT& first);
    void sm_point_action(lPOINT p, int t0_state);
    // G49/G50: a routed rectangle about the point, sizes from I/J or the radius.
    void rout_rectangle(lPOINT centre, bool right_side);
    void sm_run_body(size_t start, int start_block, size_t end, int depth);
    // Runs the level that starts at `start` once per placement of its step-and-repeat blocks;
    // returns the offset after the level.
    size_t sm_run_level(size_t start, int start_block, size_t end, int depth);

    NC_IMPORT_OPTIONS options_;
    NC_READER_SETTINGS settings_;
    CString file_name_;
    FILE_FUNCTION file_function_;
    // The file's plating came from Altium's ";TYPE=" header lines, not from an attribute.
    bool plating_from_type_line_ = false;
    CString recognised_format_;
    bool recognised_with_doubt_ = false;
    uint8_t aperture_function_ = 4;
    int32_t tool_number_ = 0;
    NCToolData* tool_ = nullptr;

    // The text and the block being parsed.
    const std::string* text_ = nullptr;
    size_t pos_ = 0;         // offset of the next block
    size_t block_start_ = 0; // offset of the current block
    std::string block_;
    size_t cur_ = 0;
    int block_counter_ = 0;

    // Number format.
    int total_digits_ = 6;
    bool trailing_zeros_omitted_ = true;
    bool absolute_ = true;
    double digit_scale_ = 1.0;
    double unit_scale_ = 1.0;

    // Reading state.
    lPOINT position_, pattern_origin_, zero_offset_;
    uint8_t mirror_ = 0;
    int32_t last_x_ = 0, last_y_ = 0;
    double origin_x_ = 0, origin_y_ = 0;
    int last_g_ = 0;
    bool rout_mode_ = false;
    int compensation_ = 0;
    uint8_t interpolation_ = 0; // bit 0 arc, bit 1 counter-clockwise
    int32_t arc_radius_ = 0, arc_i_ = 0, arc_j_ = 0;
    bool arc_by_ij_ = false;
    lPOINT edge_start_, edge_end_;
    int announced_units_ = 0; // 0 none, 1 metric, 2 inch
    bool format1_ = true;
    uint8_t block_delete_ = 0;
    bool sizes_with_point_ = false;
    uint8_t plating_default_ = 7;
    int sm_format_code_ = 0;
    bool sm_percent_seen_ = false;
    bool program_pending_ = false; // something read since the last end of program

    // The pattern stack of Excellon patterns (entry 0 the base level).
    struct PATTERN_ENTRY {
        lPOINT origin;
        uint8_t mirror = 0;
        size_t body_offset = 0;
        int body_block = 0;
        size_t after_offset = 0; // 0 while unknown
        int after_block = 0;
        int repeat = 0;
    };
    std::vector<PATTERN_ENTRY> patterns_;
    size_t pattern_index_ = 0;
    int replays_ = 0; // pattern replays of this program, bounded against loops
    int hits_read_ = 0;

    lPOLY_COLLECTOR collector_;
    bool collecting_ = false;
    lPOINT first_collected_, last_collected_;
    bool reparse_ = false; // the block in the buffer is parsed again (read ahead by M97/M98)
};

// a + b with each coordinate pinned to +/-2e9 (the point check then refuses it).
lPOINT nc_add_points(lPOINT a, lPOINT b);

// The most entries of the pattern stack and nested Sieb & Meyer levels.
inline constexpr size_t k_nc_max_patterns = 20;
