#pragma once
// The reader of bare-board test netlists: IPC-D-356 fixed-column records (80-column card images,
// or lines up to 133 columns with a colon extension), long net names through "NNAME" parameter
// records, "UNITS" records, layer description comment lines, trace and pad extension records
// ("C$T", "C$V") and test points (99). Every record becomes the current netlist element (a pad,
// a hole, a trace segment or a test point with its net, component pin and aperture), handed to
// the sink of the pass that runs: the survey pass collects apertures and learns the layers, the
// build pass creates elements, the net-info pass records pads and segments as NET_EL.
//
// The reader itself writes nothing and changes no job data except the named-net table (new net
// names) and the property registry (reference and pin texts). Coordinates are converted to
// database units as they are read; a value that leaves +/-1,000,000,000 is a fatal "%c field".
// Fatal record errors are reported as error 62 and throw KRV_EXCEPTION (already reported);
// a refused warning (51, 58, 63, 67) throws a KRV_EXCEPTION without text; a user abort seen at
// a progress update throws USER_CANCEL_EXCEPTION. User-interface thread only.

#include "database/APERTURE.h"
#include "platform/CString.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct PROP_DEF;

// The records one net file may hold (not counting blank lines): about 160 MB of card images.
// The record past the limit ends the read with error 62 naming it and the file.
inline constexpr int k_max_netlist_records = 2'000'000;

// One netlist element in database units.
struct NET_EL {
    int32_t x1 = 0, y1 = 0;              // pad position, or the first end of a trace segment
    int32_t x2 = 0, y2 = 0;              // the second end (equal to the first for a pad)
    int32_t net = -2;                    // net number: 0 to 33554431 plain, negative for named nets
    const PROP_DEF* reference = nullptr; // interned text values, null for none
    const PROP_DEF* pin = nullptr;
    uint8_t netlist_layer = 0; // access number, conductor layer or via index
    uint8_t job_layer = 0;     // filled by the net-info import
    uint8_t flags = 0;         // k_net_el_no_connection, k_net_el_mid_point
};
constexpr uint8_t k_net_el_no_connection = 4;
constexpr uint8_t k_net_el_mid_point = 8;

// The aperture of the current element as the file gives it: sizes in file units (a drill
// tool's diameter in x), the rotation in degrees. dcode 0: a number is still to be assigned.
struct NETLIST_APERTURE {
    int32_t dcode = 0;
    uint8_t shape = k_shape_undefined;
    int32_t x = 0;
    int32_t y = 0;
    double rotation = 0.0;
    int tool = 0;      // drill tool number, 0 to be assigned
    int tool_type = 0; // 0 plated, 1 unplated, 2 tooling, 6 from an extension record
    bool operator==(const NETLIST_APERTURE&) const = default;
};

enum class NetlistPass : int { net_info = 0, build = 1, survey = 2 };

struct NETLIST_TEST_POINT {
    int32_t x = 0;
    int32_t y = 0;
};

class NETLIST_READER;

// What a pass does with the records. The reader calls only the members of the pass it runs.
class INetlistSink {
public:
    virtual ~INetlistSink() = default;
    // Survey pass: the pending aperture (holes and "F" pads included).
    virtual void collect_aperture(NETLIST_READER& reader) = 0;
    // Build pass: a pad (trace false) at the element's first point or a trace segment, on the
    // element's netlist layer, with the pending aperture.
    virtual void add_netlist_feature(NETLIST_READER& reader, bool trace) = 0;
    // Net-info pass: the current element as it stands.
    virtual void add_net_element(NETLIST_READER& reader, bool trace) = 0;
    // A layer description comment line: survey pass (type code, access number, name) and
    // net-info pass ("Layer" lines only, type -1).
    virtual void describe_layer(NETLIST_READER& reader, int access, int type,
                                const CString& name) = 0;
};

class NETLIST_READER {
public:
    // Opens the file ("rb", regular files only, at most 1 GiB); error 25 and false when it
    // cannot be read. Looks at up to 560 characters for a line feed, sets the job's units
    // (degrees) and the display name for messages (`display`, empty in quiet use). The file is
    // then read record by record; a read error on the way ends the read (KRV_EXCEPTION).
    bool open_netlist_file(const char* path, const CString& display);
    // The same over a text in memory (tests and the fuzz target).
    void open_text(std::string text, const CString& display);
    void rewind();
    // Reads from the current position to the end. nnames collects the "NNAME" entries when
    // given; upper/lower receive test points in the build pass when given.
    void read_netlist_records(NetlistPass pass, int pass_index, int pass_count, INetlistSink& sink,
                              std::vector<CString>* nnames = nullptr,
                              std::vector<NETLIST_TEST_POINT>* upper = nullptr,
                              std::vector<NETLIST_TEST_POINT>* lower = nullptr);

    // File units to database units, rounded half away from zero; false beyond +/-1e9.
    bool to_db(double value, int32_t* out) const;

    // State read by the sinks.
    NET_EL element;
    NETLIST_APERTURE aperture;
    int highest_access = -1;
    std::vector<int> via_pairs; // keys second * 100 + first, ascending
    bool layers_described = false;
    bool metric = false;
    bool radians = false;
    double scale = 1.0; // database units per file unit
    int record_number = 0;
    CString display_name;
    // The N/C renaming counter: 0 off, else the next number of "N/C-%d".
    int nc_rename_counter = 0;
    // Warning 63 answered Yes once: later invalid layers are skipped without asking.
    int invalid_layer_answer = -1;
    // The records a file may hold (k_max_netlist_records; tests lower it).
    int max_records = k_max_netlist_records;

    // The record text shown in messages (the first 80 characters, trailing blanks removed).
    CString record_text() const;
    [[noreturn]] void fatal(const char* message) const;
    [[noreturn]] void fatal_with_text(const char* message, const CString& text) const;

private:
    bool next_record();
    char col(int column) const; // 1-based; blank beyond the record
    CString columns(int first, int last) const;
    void operation_record(int code, NetlistPass pass, INetlistSink& sink,
                          std::vector<NETLIST_TEST_POINT>* upper,
                          std::vector<NETLIST_TEST_POINT>* lower);
    void test_record(int code, NetlistPass pass, INetlistSink& sink);
    void conductor_record(bool continuation, NetlistPass pass, INetlistSink& sink);
    void outline_record(bool continuation, INetlistSink& sink);
    void test_point_record(std::vector<NETLIST_TEST_POINT>* upper,
                           std::vector<NETLIST_TEST_POINT>* lower);
    void extension_record(bool trace, NetlistPass pass, INetlistSink& sink);
    void parameter_record(std::vector<CString>* nnames);
    void comment_record(NetlistPass pass, INetlistSink& sink);
    void read_points(size_t cursor, NetlistPass pass, INetlistSink& sink);
    void read_position(int32_t* x, int32_t* y) const;
    void resolve_net(const CString& name);
    void set_component(const CString& reference, const CString& pin);
    bool valid_layer_or_skip(int layer);
    void zero_hole_pad(NetlistPass pass, INetlistSink& sink, bool warn);
    void hand_over_pad(NetlistPass pass, INetlistSink& sink);
    bool apply_shape_letter(char letter, int dcode);
    void ask_record_warning(int code, const char* message, const char* consequence) const;

    bool more_bytes();
    // The records come from the text in memory (open_text) or from the file, a buffer at a
    // time (open_netlist_file): a file is never held whole, and a bad record is reported when
    // it is reached, however much follows it.
    std::string data_;          // the text in memory, or the file's current buffer
    size_t pos_ = 0;            // in data_
    std::unique_ptr<FILE, int (*)(FILE*)> file_{nullptr, &std::fclose};
    uint64_t size_ = 0;         // bytes of the whole source
    uint64_t buffer_start_ = 0; // where data_ begins in the file
    CString path_;
    bool line_ended_ = false;
    bool skip_continuation_ = false;
    std::string record_; // at least 80 characters, blank padded
    size_t record_length_ = 0;
    std::string extension_; // the colon extension of a test record, shifted left
    int32_t previous_[2] = {0, 0};
    int32_t current_[2] = {0, 0};
    int slot_ = 0;
    bool arcs_warned_ = false;
};

// The process-wide N/C renaming counter: 0 when renaming is off, else one more than the largest
// k of the named nets "N/C-k" (1 when there are none).
int nc_rename_start(bool renaming);
