#pragma once
// The RS-274X/X2 reader (also RS-274-D with an aperture list already loaded): reads one Gerber
// file through the text stream and its block reader and hands D-code definitions, flashes,
// draws, arcs, region contours and attributes to an IImportSink, in database units after the
// import transform (g_import_transform) and the reader offset.
//
// A file is outside input: every problem gives a numbered error or warning naming the file and
// the line, and either the block is skipped or the read ends (read() returns false). Nothing in
// a file can make the reader loop without consuming input, recurse without limit or allocate
// more than a small multiple of the file's size. A user abort (USER_CANCEL_EXCEPTION) and an X2
// component layer (X2ComponentLayer) pass through to the caller.
//
// Not re-entrant: the reader uses the process-wide text stream and block reader.

#include "geometry/lARC.h"
#include "gerber_nc_import/GERBER_FORMAT.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/READER_FILE.h"
#include "gerber_nc_import/ReaderAperture.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class BlockRecorder;
class IImportSink;
struct BLOCK_APERTURE;
struct LOAD_TRANSFORM;

// Thrown when a "TF.FileFunction" attribute names a component layer; the dispatcher reads the
// file with the component-layer reader instead.
struct X2ComponentLayer {
    int layer_type;
};

class GerberReader {
public:
    // Called at M02 with more data after it: true ends the reading, false goes on.
    using M02_CALLBACK = std::function<bool()>;

    GerberReader(IImportSink& sink, IMPORT_OPTIONS& options, READER_FILE& file);
    ~GerberReader();
    GerberReader(const GerberReader&) = delete;
    GerberReader& operator=(const GerberReader&) = delete;

    // ReadGerber: reads the file of the record. True when reading ended normally. The offset
    // (database units) is subtracted from every point; the start point is where the pen starts.
    bool ReadGerber(M02_CALLBACK on_m02 = {}, double offset_x = 0, double offset_y = 0,
                    lPOINT start_point = {});

    // The code that ended a failed read (0 none, -1 a refused question), and "File '<name>',
    // line <n>" of the block where it happened.
    int failure_code() const { return failure_code_; }
    const CString& failure_location() const { return failure_location_; }
    // Problems reported by the read, each with its file and line (errors and warnings asked).
    const std::vector<CString>& problems() const { return problems_; }
    // The file ended without an end code (M02, M30): it may be truncated. The read warned.
    bool missing_end_code() const { return missing_end_code_; }

    // The number-format operations, shared with the NC reader.
    static int db_decimals(bool file_metric);
    void SetReaderFormat(const GERBER_FORMAT& format);
    const GERBER_FORMAT& reader_format() const { return format_; }
    int total_digits() const { return total_digits_; }

private:
    struct Macro {
        CString name;
        std::vector<CString> statements;
    };
    struct Fields {
        uint32_t mask = 0;
        int32_t g = 0, d_op = 0, dcode = 0, m = 0, w = 0;
        int64_t x = 0, y = 0, i = 0, j = 0, u = 0, v = 0;
    };
    struct ParamAbort {
        int code; // -1 abandon the read (already reported), -3 statement done
    };
    struct ReadAbort {
        int code;
    };

    // Reading loop and lexer.
    bool ReadGerberFileBody();
    bool OpenGerberFile();
    void ResetGerberModal();
    void EndGerberImage();
    bool ReadBlockFields();
    // The common block read in one go from the stream's buffer (see there); false leaves all
    // as it was, for the lexer to read the block itself.
    bool read_plain_block();
    int32_t ReadInteger(int max_digits, int& digits);
    int64_t ReadCoordinate(int total, bool trailing);
    // Marks a field read in this block; a field met twice in one block asks warning 40.
    void MarkField(int index) {
        const uint32_t bit = 1u << index;
        if (f_.mask & bit)
            field_repeated(index);
        f_.mask |= bit;
    }
    void field_repeated(int index);
    void ReportBlockError(int code, bool skip);
    void skip_rest_of_block();
    void skip_comment();
    bool process_block();
    bool apply_mode_code(int32_t g);
    [[noreturn]] void abort_read(int code);
    CString block_text() const;
    CString location() const;
    int current_line() const;
    void note_problem(const CString& text);

    // Coordinate blocks.
    void ProcessCoordinateBlock(bool circular);
    bool NextPoint(int64_t& rx, int64_t& ry);
    bool FilePointToDb(int64_t rx, int64_t ry, lPOINT& out) const;
    bool ProcessArcBlock(int64_t px, int64_t py);
    void choose_quadrant_signs(int64_t& i, int64_t& j, bool ccw) const;
    void CloseRegion(bool from_current, bool finish);
    void RecordFlashPosition(int64_t px, int64_t py, int32_t dcode);
    void queue_draw(const lPOINT& a, const lPOINT& b);

    // Include files ("IF"): the statement resolves and checks the name; the lexer switches to
    // the included file after the parameter block and back to the including one at its end. An
    // M02 in an included file ends the whole read, as it would in the including file.
    void IncludeFile(const CString& name);
    void enter_include();
    bool leave_include();
    // After a read that ended inside included files: the record is the including file's again.
    void drop_includes();

    // Environment comments (G04): a parameter section between "PAR." and "EOP.", D-code
    // definitions after "---BTIenv:", and files a section names to be read after this one
    // ("NEXT": resolved like an include; the current file, a cycle or too long a chain end the
    // read with error 128).
    std::string read_raw_comment();
    void ReadComment();
    void read_comment_text(const std::string& text);
    void ParSectionLine(const std::string& line);
    void end_par_section();
    bool ReadEnvironmentComment(const std::string& text);
    // POEX and POIN of a parameter section: the listed D codes become boundary D codes.
    void DefineBoundaryDCodes(const std::string& list, int kind);
    void QueueNextFile(const std::string& value);
    // "SUBF": a D code drawn from a sub-file becomes a subfigure placeholder of that sub-file.
    void DefineSubfigure(const std::string& value);
    // "APR[,n]": the aperture unit (1/n inch, n 1000 when not given) of the MDA definitions in
    // the comments that follow, up to "EOA"; each "A<n>:" definition (primitives separated by
    // ';', ended by '.') becomes custom aperture D<n>.
    void SetApertureUnit(const std::string& text);
    void ReadMdaText(const std::string& text);
    void ReadMdaDefinition(const std::string& text);
    [[noreturn]] void mda_shape_error(const std::string& text);
    bool start_next_file();

    // Parameter blocks and attributes.
    bool ReadParameterBlock();
    void ProcessParameterStatement(const CString& statement);
    void ParseStepRepeat(const CString& text, bool nested);
    void set_polarity(bool clear);
    // LM, LR and LS: the aperture transformation of the objects that follow (mirroring N, X,
    // Y or XY; rotation in degrees counter-clockwise; scale factor above 0), handed to the
    // sink by PassLoadTransform. A value that is none of these is warned about and ignored.
    void ParseLoadTransform(char which, const CString& value, const CString& statement);
    void PassLoadTransform();
    // The aperture transformation in effect, in database axes.
    LOAD_TRANSFORM load_transform() const;
    void process_attribute(const CString& statement, char kind);

    // Block apertures (see block_aperture.h): "AB" with a D code opens a block, without one
    // closes the innermost. While blocks are open the innermost one's recorder is the sink.
    void ParseBlockAperture(const CString& body, const CString& statement);
    void open_block(int32_t dcode);
    void close_block();
    // Open blocks left at the end of an image or of the file: their objects are dropped.
    void drop_open_blocks();
    // A flash of the current D code's block at the current point.
    void flash_block();
    // The current D code: its block when it names one, else handed to the sink.
    void choose_dcode(int32_t number);
    // Gives the sink the reader's D code, polarity and aperture transformation again (after a
    // block's objects changed them, or when another sink takes over).
    void resync_sink();

    // Apertures and macros.
    void DefineAperture(const CString& text);
    void define_aperture_from(const CString& text);
    void DefineStandardAperture(char letter);
    void DefineCurrentDCode(ReaderAperture& aperture);
    void FinishCustomAperture();
    void StoreMacro(const CString& name, const std::vector<CString>& statements, size_t first);
    void ExecuteMacro(const Macro& macro);
    bool ParsePrimitive(const CString& statement, int& skip, int& count, lPOINT offset, int depth);
    // Adds a primitive to the working aperture, counting it and its vertices against the
    // aperture's and the file's limits.
    void add_primitive(ReaderPrimitive primitive);
    // Counts one visited macro statement or value read in a macro against the definition's
    // and the file's limits.
    void count_macro_visit();
    [[noreturn]] void description_too_long(const char* what, uint64_t limit);
    // Counts what one coordinate block read now places through the open step-and-repeat levels
    // and draws of its custom aperture; a count beyond its limit ends the read with the
    // step-and-repeat error (74) or the drawing error (142).
    void count_placement();
    // The step-and-repeat levels, kept here beside the sink's so that the reader can bound what
    // they place; `text` is the statement that opened the level.
    void sr_push(int64_t nx, int64_t ny, const lPOINT& step, const CString& text);
    void sr_pop(bool close_all);
    [[noreturn]] void step_repeat_too_large(int64_t copies, bool in_parameter);
    bool AddLinePrimitive(ReaderPrimitive line, lPOINT centre, lPOINT offset, double rotation);
    void NormaliseLinePrimitive(ReaderPrimitive line);
    const Macro* find_macro(const CString& name) const;
    CString MacroNameText() const;
    // Value readers over cursor_text_ at cursor_.
    bool at_value_end() const;
    bool ReadValue(double& value);
    int32_t size_value(double v, int axis) const;
    lPOINT point_value(double x, double y) const;
    double ReadAngle(double value) const;
    void add_hole(std::vector<ReaderPrimitive>& prims, int32_t hx, int32_t hy) const;
    [[noreturn]] void shape_error(const CString& statement);
    bool missing_dimension(const CString& statement);

    // The job's sink, and the sink the objects go to: the job's, or the recorder of the
    // innermost block being read.
    IImportSink& job_sink_;
    IImportSink* sink_;
    IMPORT_OPTIONS& options_;
    READER_FILE& file_;
    M02_CALLBACK on_m02_;
    double offset_x_ = 0, offset_y_ = 0;
    lPOINT start_point_;

    // Number state.
    GERBER_FORMAT format_;
    int total_digits_ = 6;
    bool trailing_zeros_ = false;
    bool absolute_ = true;
    bool too_many_decimals_ = false;
    bool full_circle_arcs_ = false;
    int too_many_digits_answer_ = -1;

    // Modal block state.
    Fields f_;
    int32_t modal_ = 1;
    int32_t current_d_ = 0;
    int32_t last_d_used_ = 0;
    int32_t current_dcode_ = 10;
    uint8_t load_mirror_ = 0; // bit 0 X, bit 1 Y
    double load_rotation_ = 0.0;
    double load_scale_ = 1.0;
    int region_ = 0;
    int64_t last_file_x_ = 0, last_file_y_ = 0;
    int64_t last_flash_x_ = 0, last_flash_y_ = 0;
    int32_t last_flash_dcode_ = 0;
    lPOINT previous_, current_, region_start_;
    uint32_t block_counter_ = 0;
    int sublayer_position_ = -1;
    bool block_skipped_ = false;
    // The component name in force came from a TO.P (a TD.P deletes it with the pin).
    bool component_from_pin_ = false;

    // Include state: the records, stream positions and block counts of the files an include
    // interrupted (innermost last), the resolved paths of the files being read (the file of the
    // read first), and the included file the current parameter block named.
    struct OpenInclude {
        READER_FILE record;
        long position = 0;
        uint32_t block_count = 0;
    };
    std::vector<OpenInclude> includes_;
    std::vector<std::string> include_chain_;
    uint32_t includes_opened_ = 0;
    CString pending_include_;

    // Environment-comment state: the open parameter section and its working format, the D codes
    // that comments defined (the file's "AD" statements leave them), the files to read next.
    struct ParSection {
        bool active = false;
        GERBER_FORMAT working;
    };
    ParSection par_;
    std::set<int32_t> env_dcodes_;
    std::vector<std::string> next_files_;
    struct MdaApertures {
        bool active = false;
        double per_unit = 0; // database units per aperture unit
        std::string pending; // definition text not yet ended by '.'
    };
    MdaApertures mda_;

    // Parameter and aperture state.
    std::vector<Macro> macros_;
    // The newest macro of each name: its index in macros_.
    std::unordered_map<std::string, size_t> macro_index_;
    // Work of the definition being made and of the whole file (limits in reader_limits.h).
    uint64_t macro_visits_ = 0, file_macro_visits_ = 0;
    bool executing_macro_ = false;
    uint64_t aperture_vertices_ = 0, file_shape_points_ = 0;
    // The open step-and-repeat levels' copy counts, their product and the SR statement that
    // opened the innermost level; the elements placed so far.
    std::vector<int64_t> sr_levels_;
    int64_t sr_copies_ = 1;
    CString sr_statement_;
    int64_t sr_placements_ = 0;
    // Primitives plus vertices of the custom apertures defined by the file, by D code, and what
    // the elements read so far draw of them.
    std::unordered_map<int32_t, uint64_t> dcode_points_;
    // The last D code looked up in dcode_points_ (INT32_MIN none) and its count (0 when absent).
    int32_t points_dcode_ = INT32_MIN;
    uint64_t points_of_dcode_ = 0;
    uint64_t drawn_points_ = 0;
    std::vector<double> variables_;
    CString definition_name_;
    int32_t definition_dcode_ = 0;
    bool in_parameter_ = false;
    ReaderAperture working_;
    const CString* cursor_text_ = nullptr;
    int cursor_ = 0;
    char separator_ = 'X';
    uint8_t primitive_polarity_ = 1;
    bool warned_undefined_shape_ = false;

    // Block apertures: the blocks read, by D code; the blocks being read (innermost last) with
    // what their objects draw (counted as dcode_points_ counts); the block of the current D
    // code (null for any other aperture); the last D code the sink was given; the sublayer
    // position last given and whether the file's polarity is clear.
    std::unordered_map<int32_t, std::shared_ptr<const BLOCK_APERTURE>> blocks_;
    std::vector<std::unique_ptr<BlockRecorder>> open_blocks_;
    std::vector<uint64_t> open_block_points_;
    std::shared_ptr<const BLOCK_APERTURE> current_block_;
    int32_t plain_dcode_ = 10;
    int sink_position_ = 0;
    bool lp_clear_ = false;

    int failure_code_ = 0;
    CString failure_location_;
    std::vector<CString> problems_;
    bool end_code_seen_ = false;
    bool missing_end_code_ = false;
};
