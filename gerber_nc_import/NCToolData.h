#pragma once
// What an NC program describes, collected per tool number while the file is read: drill hits,
// slots, full circles, canned texts and rout paths, with the tool's size, hole type and
// machining parameters. Nothing reaches the job until the transfer at the end of a program
// (NCDataMap::transfer): tools are merged into the tool table (renumbered where they clash),
// drill elements and rout paths go to the import sink, the drill elements under a D code that
// stands for the tool, and texts are handed to the map's owner.

#include "database/TOOL_TABLE.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lARC.h"
#include "gerber_nc_import/IImportSink.h"
#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct NC_TEXT {
    CString text;
    int32_t x = 0, y = 0;
    uint8_t vertical = 0;
    uint8_t mirror_x = 0;
    uint8_t mirror_y = 0;
};

class NCToolData {
public:
    explicit NCToolData(int32_t number);

    // Tool number, size (-1 unset), hole type (ToolType), parameters.
    TOOL_DESC desc;
    std::vector<lPOINT> hits;
    std::vector<END_PTS> slots;
    std::vector<lARC> circles; // full circles
    std::vector<NC_TEXT> texts;
    std::vector<std::unique_ptr<ROUTING_PATH>> paths;

    bool holds_anything() const;
    // Size always; the type when the stored one is weak or the new one strong; the parameters
    // only when any rate is given or the maximum hits differ from 1.
    void set_parameters(const TOOL_DESC& record);
    void set_type(uint8_t type);
    void set_size_and_type(int32_t size, uint8_t type);
    void clear_lists();
};

// The text block a canned text becomes: the matrix font "5X7" for Sieb & Meyer programs
// (file_type 8), "4X7" otherwise; 8.4 tool diameters high; turned 90 degrees when vertical;
// mirrored by one mirror bit, turned half round by the y bit.
IMPORT_TEXT canned_text_block(const NC_TEXT& text, int32_t tool_diameter, int file_type);

// What a transfer hands over besides the sink's elements.
struct NC_TRANSFER_RESULT {
    // The canned texts that the sink did not place, with their heights in database units.
    std::vector<NC_TEXT> texts;
    std::vector<int32_t> text_heights;
    CString transcoding;     // "T300 --> T4" lines
    int layers_finished = 0; // transfers that stored anything
};

class NCDataMap {
public:
    virtual ~NCDataMap() = default;

    // The record of a tool number, created (size -1, type unknown) when missing; owned here.
    NCToolData* find_tool(int32_t number);
    const std::map<int32_t, std::shared_ptr<NCToolData>>& tools() const { return tools_; }
    bool holds_anything() const;

    // Moves everything collected into the job: tools merged into g_tool_table, hits, slots and
    // circles to `sink` under their tool's D code (found or added from first_new_dcode on), rout
    // paths of two points or more to `sink` with the (new) tool number, texts to `sink` as text
    // blocks of the tool's D code (those it does not place into `result`).
    // A tool numbered outside 1..255 (an Excellon tool 0 with a size) joins a job tool of its
    // size and type that no tool of this transfer keeps, else takes a free number no tool of
    // this transfer keeps ("T0   --> T2" in result.transcoding).
    // file_type: 6 Excellon, 7 Wessel, 8 Sieb & Meyer. Throws KRV_EXCEPTION "Cannot transcode T%d"
    // when a tool that must be renumbered finds no free number. The records stay (emptied) so tool
    // definitions survive.
    virtual void transfer(int file_type, bool renumber_all);

    IImportSink* sink = nullptr;
    int32_t first_new_dcode = 501;
    NC_TRANSFER_RESULT result;

protected:
    std::map<int32_t, std::shared_ptr<NCToolData>> tools_;
};

// The D code whose drill aperture matches the tool (within 0.1 percent) from first_new on, or a
// new one at the smallest free number not below max(first_new, 10); 0 when none can be made.
int32_t find_or_add_tool_dcode(const TOOL_DESC& tool, int32_t first_new);

// Rout-path serial numbers: init_rout_path_numbering starts them past `largest_in_job` rounded up
// to whole tens (0 gives 1, 7 and 10 give 11); next_rout_path_number takes the next.
void init_rout_path_numbering(int32_t largest_in_job = 0);
int32_t next_rout_path_number();

// The lead the rout programs describe by a plunge point and a point the lead heads for: it
// attaches where the compensated path comes nearest to `toward`. False (no lead) when the path
// takes no such lead.
bool set_nc_lead(ROUTING_PATH& path, lPOINT start, lPOINT toward, int32_t mode, double overlap);
