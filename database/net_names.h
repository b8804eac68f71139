#pragma once
// Named nets and the text of net words. A net word is the net number shifted left by 6 with
// flag bits below (16 short circuit, 32 no connection); -64 means no net. Plain nets have
// numbers 0 to 33,554,431; named nets get negative numbers from the job's table in order of first
// use after the three special names "?" (-1, no net), "<Several>" (-2) and "N/C" (-3).
// Process-wide job state; user-interface thread only.

#include "foundation/NAME_ID_MAP.h"
#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <memory>

struct IBlockWriter;
struct IBlockReader;

constexpr int32_t k_net_short_circuit = 16;
constexpr int32_t k_net_no_connection = 32;
constexpr int32_t k_net_number_limit = 33554432; // plain numbers lie below 2^25

// The named-net table is g_net_table (foundation/NAME_ID_MAP.h): names compared byte by byte.
// Its job-file block: entry count, then per entry in name order i32 length, the name's bytes and
// i32 number.
void write_net_table(const NAME_ID_MAP& table, IBlockWriter& out);
// Empties the table, then reads a block into it (a repeated name takes the later number). False
// for a negative count, a length below 1 or beyond 1 MB, or a short read (*truncated set).
bool read_net_table(NAME_ID_MAP& table, IBlockReader& in, bool* truncated);

// Registers "?", "<Several>" and "N/C" with -1 minus the count each.
void register_special_nets();
// Back to the three special names (when the table holds more), then refills the net picker
// (DB_SERVICES::refill_net_picker, when the window has one).
void reset_named_nets();

// A negative number's name when registered, else the number in decimal.
CString net_name(int32_t number);
// The name part ("-2" gives none), " N/C" for flag 32 unless the name starts with "N/C",
// " S/C" for flag 16, " Mid" when asked and bit 0 is clear; leading blanks removed.
CString net_word_text(int32_t word, bool with_position);
bool net_number_of_name(const char* name, int32_t* out);
// Starts with "N/C", any case.
bool is_no_connect_name(const char* text);
// Takes the first blank-separated token of text (cut in place as strtok does). No token: -2 and
// null. A whole decimal number 0 to 33,554,431: that number and null. Else the number of that
// name (registered when new) and the token.
char* parse_net_token(char* text, int32_t* out);
// -2 for an empty text; a plain number as it is; any other text through the table.
int32_t parse_net_text(const CString& text);

// The list control of the current net (any list with these operations).
struct INetPicker {
    virtual ~INetPicker() = default;
    virtual CString current_text() const = 0;
    virtual void reset() = 0;
    virtual bool add(const char* text) = 0;
    // False when the text is not in the list.
    virtual bool select(const char* text) = 0;
};
// Fills the picker with the special names, the named nets in use (name order) and the plain
// numbers in use (ascending), collected from the unselected and selected tables; keeps the
// current text selected when it is still there, else "?".
void fill_net_picker(INetPicker& picker);

// The job-file block of the table. op 0 writes (only when the table holds more than the special
// names: record header {tag, byte size} then the table); op 1 reads it in place of the table;
// op 2 (job import) merges it into the loaded job's named nets and keeps the renumbering for
// remap_imported_net; op 3 drops the renumbering. A truncated block reports error 100.
bool named_nets_io(int op, int32_t tag, IBlockWriter* out, IBlockReader* in);
// During an import: a word of a renumbered named net gets the loaded job's number, flags kept.
int32_t remap_imported_net(int32_t word);
