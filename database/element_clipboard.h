#pragma once
// The clipboard of copied elements: Edit > Copy puts the selected, displayed elements on the
// clipboard as a job-file image (version 14) inside a block of the program's own format, with
// the cursor position at copy time as the reference point; Edit > Paste imports such a block
// into the pending tables moved by the cursor minus that reference and commits the new elements
// selected in one undo step. The block, little-endian:
//
//   i32 L, the reference text (L bytes) and a 0 byte, i32 0, i32 N, N bytes of job file.
//
// It is L + N + 13 bytes long; the reference text is "x y unit" in the display unit. The block is
// made and read here without any window system; the clipboard itself is reached through
// `clipboard_access()`, which the application fills (register_clipboard_format). Until it is
// filled, copying says "Can't copy to clipboard" and nothing pastes. Every size in a block is
// checked in 64 bits against the bytes there are, and the job bytes are read by the job file's
// bounded reader; they never touch a file. User-interface thread only.

#include "platform/CString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

inline constexpr const char* k_clipboard_format_name = "KRV_CAM_DATA2";
// The clipboard's data type of the block.
inline constexpr const char* k_clipboard_mime_type = "application/x-krv-cam-data2";

// What the clipboard of the window system offers; empty entries mean no clipboard in this run.
struct CLIPBOARD_ACCESS {
    // Empties the clipboard and puts the block there; false when that failed.
    std::function<bool(const std::vector<uint8_t>& block)> put_elements;
    // The block on the clipboard; false when there is none.
    std::function<bool(std::vector<uint8_t>& block)> get_elements;
    std::function<bool()> has_elements;
    // Empties the clipboard while it holds what this process put there; false otherwise.
    std::function<bool()> clear;
    std::function<bool(const CString& text)> put_text;
    std::function<CString()> text;
};
CLIPBOARD_ACCESS& clipboard_access();

// The block of a reference text and job bytes; empty when either is too long for its i32 size.
std::vector<uint8_t> make_clipboard_block(const CString& reference,
                                          const std::vector<uint8_t>& job);
// Reads a block: false when it is too short or its sizes do not add up (L + 13 must be below
// the size, N must be the size minus L minus 13). The reference text runs to its first 0 byte.
bool parse_clipboard_block(const uint8_t* block, size_t size, CString& reference,
                           const uint8_t*& job, size_t& job_size);

// Edit > Copy: the selected, displayed elements of layers 1..255 with (ref_x, ref_y) as the
// reference point. False, after "Can't copy to clipboard", when anything failed.
bool copy_elements_to_clipboard(int ref_x, int ref_y);
// Edit > Paste at (x, y): the number of elements pasted ("%d elements pasted"), or -1 when the
// clipboard holds no usable block (nothing shown) or its job could not be imported (the import
// reported why). The job is marked changed only when elements were pasted; a failed paste
// leaves no element behind.
int paste_elements_from_clipboard(int x, int y);
bool clipboard_has_elements();
// Empties the clipboard while it holds this process's elements (at exit, when a tool is
// cancelled); another program's data stay.
bool clear_clipboard();
bool copy_text_to_clipboard(const CString& text);
CString clipboard_text();
