#pragma once
// File-dialog filter texts. The program writes them as "Description (P)|P|...|" lists (each P a
// ';'-separated pattern list); the Qt file dialog takes "Description (p1 p2)" entries joined by
// ";;". The conversion adds an upper-case twin of every pattern, since CAM files are often
// named BOARD.GTL, and turns "*.*" into "*" (any name, with or without a dot). No Qt here.

#include "platform/CString.h"

#include <initializer_list>
#include <utility>

// One (description, extension list) pair per entry: the list is cut at ';', each item trimmed,
// an item without a '.' gets "*." in front. all_files > 0 puts "All Files (*.*)|*.*|" first,
// < 0 last, 0 leaves it out; a final '|' ends the text.
CString build_file_filter(int all_files,
                          std::initializer_list<std::pair<const char*, const char*>> pairs);
// build_file_filter(-1, {{"Text Files", "txt"}}).
CString text_files_filter();
// The Qt form of a "|"-separated filter text.
CString qt_file_filter(const CString& filter);
// The filters of File > Open: every file, job files, Gerber and NC files and the rest of what
// the program reads.
CString open_file_filter();
