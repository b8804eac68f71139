#pragma once
// What other programs hand to this one, read from untrusted bytes: the version word of the update
// query program and the shell-open message a second start of this program sends to the running
// one. Pure functions over the bytes; nothing throws.

#include "platform/CString.h"

#include <cstddef>

// The query program's answer from the bytes of its file: the first whitespace-delimited word
// (at most 64 bytes of it); empty when there is none or it holds "Error".
CString read_version_answer(const char* bytes, size_t size);
// Whether a word is a version: one to four '.'-separated decimal numbers (anything else, a page
// of markup say, is no version at all).
bool is_version_word(const char* word);

// The shell-open message: the header line "quillon-open 1", then one absolute path (no NUL, no
// line break inside, at most k_shell_open_path_max bytes) ended by '\n'; nothing may follow.
inline constexpr const char* k_shell_open_header = "quillon-open 1\n";
inline constexpr size_t k_shell_open_path_max = 4096;
CString make_shell_open_message(const char* path);
// The path of a well-formed message; false (path empty) for anything else.
bool parse_shell_open_message(const char* bytes, size_t size, CString& path);
