/*
 * Feeds netlist text to the reader and turns each callback into a line of text. netlist_record
 * lays out the input by column, run_pass opens it and runs one pass, and RecordingNetlistSink
 * appends its lines in call order. The net table and property registry are global, so SetUp
 * prepares them before a pass and TearDown resets them.
 */
#pragma once
// A fixture for netlist reader tests: English units at fine resolution, an empty named-net
// table, and a sink that writes every call of the reader as one line of text, so that tests
// compare what a file gives with a short expected text.

#include "database/PROP_REGISTRY.h"
#include "database/net_names.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/exceptions.h"
#include "importers/NETLIST_READER.h"
#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"

#include <sstream>
#include <string>
#include <vector>

class RecordingNetlistSink : public INetlistSink {
public:
    std::vector<std::string> lines;

    // Rotation and D code appear only when non-zero, tool data only for a drill shape, so expected
    // texts stay short.
    static std::string aperture_text(const NETLIST_APERTURE& a) {
        std::ostringstream s;
        s << shape_letter(a.shape) << a.x << "x" << a.y;
        if (a.rotation != 0)
            s << "r" << a.rotation;
        if (a.dcode)
            s << " D" << a.dcode;
        if (a.shape == k_shape_drill)
            s << " T" << a.tool << "/" << a.tool_type;
        return s.str();
    }
    static std::string element_text(const NET_EL& e, bool trace) {
        std::ostringstream s;
        s << "L" << int(e.netlist_layer) << " " << e.x1 << "," << e.y1;
        if (trace)
            s << "-" << e.x2 << "," << e.y2;
        s << " " << net_name(e.net).GetString();
        if (e.flags & k_net_el_no_connection)
            s << " nc";
        if (e.flags & k_net_el_mid_point)
            s << " mid";
        // The pin is looked at only when there is a reference; a reference without a pin ends in
        // the bare dash, as in "U1-".
        if (e.reference)
            s << " " << e.reference->name.GetString() << "-"
              << (e.pin ? e.pin->name.GetString() : "");
        return s.str();
    }
    void collect_aperture(NETLIST_READER& r) override {
        lines.push_back("collect " + aperture_text(r.aperture));
    }
    void add_netlist_feature(NETLIST_READER& r, bool trace) override {
        lines.push_back(std::string(trace ? "trace " : "pad ") + element_text(r.element, trace) +
                        " " + aperture_text(r.aperture));
    }
    void add_net_element(NETLIST_READER& r, bool trace) override {
        lines.push_back(std::string(trace ? "net-trace " : "net-pad ") +
                        element_text(r.element, trace));
    }
    void describe_layer(NETLIST_READER&, int access, int type, const CString& name) override {
        lines.push_back("layer A" + std::to_string(access) + " type " + std::to_string(type) + " " +
                        name.GetString());
    }
    std::string joined() const {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }
};

// A test record laid out by column: fields placed at their 1-based columns.
inline std::string netlist_record(std::initializer_list<std::pair<int, const char*>> fields) {
    std::string r(80, ' ');
    for (const auto& [column, text] : fields) {
        const std::string t(text);
        // Fields may run past column 80: 11 characters at column 81 need 80 + 11 = 91. Without the
        // resize, replace would throw for a field starting beyond column 81.
        if (r.size() < column - 1 + t.size())
            r.resize(column - 1 + t.size(), ' ');
        // Overwrites exactly as many characters as it writes, so other fields keep their columns;
        // where two overlap, the later one wins.
        r.replace(size_t(column - 1), t.size(), t);
    }
    // Trailing blanks go, so an empty field leaves no trace and a record without fields is just a
    // newline.
    while (!r.empty() && r.back() == ' ')
        r.pop_back();
    return r + "\n";
}

class NetlistReaderEnv : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        RESOLUTION = 1000;
        METRIC_UNITS = 0;
        g_net_table.clear();
        // Follows the clear directly, here and in TearDown, so the special nets are registered
        // before any pass and again after the test.
        register_special_nets();
        g_prop_registry.clear();
    }
    void TearDown() override {
        g_net_table.clear();
        register_special_nets();
        g_prop_registry.clear();
        FoundationTestEnv::TearDown();
    }

    // One pass over the text; false when the reader threw (the message is in the boxes).
    bool run_pass(const std::string& text, NetlistPass pass, RecordingNetlistSink& sink,
                  std::vector<CString>* nnames = nullptr) {
        reader.open_text(text, "'test.ipc'");
        try {
            reader.read_netlist_records(pass, 0, 1, sink, nnames, &upper, &lower);
        } catch (const KRV_EXC_BASE&) {
            // Lines recorded before the throw stay in the sink. Nothing here empties the sink
            // either, so passes sharing one append to it; exceptions of other types leave this
            // function.
            return false;
        }
        return true;
    }

    // Constructed with the fixture, before SetUp changes RESOLUTION and METRIC_UNITS, and
    // destroyed after TearDown.
    UnitsSnapshot units_;
    NETLIST_READER reader;
    std::vector<NETLIST_TEST_POINT> upper;
    std::vector<NETLIST_TEST_POINT> lower;
};
