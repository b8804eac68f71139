#pragma once
// The group pairs of a DXF file, read from the file held whole in memory: each group is a code
// line and a value line. Lines are split exactly as dxflib's own reader splits them, so that the
// DXF import may hand dxflib's parser groups it did not read itself: a line ends after its LF or
// after 1023 characters (a longer line is read as several); a code line loses blanks and tabs
// at both ends and its CR and LF; a value line loses only trailing CRs and LFs; a line is cut at
// a NUL character, and a line that starts with one (or the read past the end) leaves the
// previous text of that line kind in place. A group whose value line is missing ends the file.
//
// Numbers: dxf_real and dxf_int read a value as dxflib does (',' read as '.', leading white space
// skipped, the leading number taken, 0 when there is none), dxf_real without building a stream
// for plain decimal text. No process-wide state; any thread.

class DL_CreationInterface;

#include <string>
#include <string_view>

class DXF_GROUPS {
public:
    // Reads the whole file; false when it cannot be opened or read.
    bool load(const char* path);
    // Takes the text itself (tests).
    void assign(std::string text);

    // The next group; false at the end. The value stays valid while this object lives.
    bool next(unsigned& code, std::string_view& value);

private:
    // One line as dxflib's getStrippedLine gives it; false once the end was met before.
    bool read_line(std::string_view& line, bool strip_blanks);

    std::string data_;
    size_t pos_ = 0;
    bool at_end_ = false;
    bool done_ = false;
    std::string_view code_line_;
    std::string_view value_line_;
};

double dxf_real(std::string_view text);
int dxf_int(std::string_view text);

// Hands every group to reader.processCodeValuePair and the entities they make to the reader's
// callbacks, as dxflib's reading loop does: points, lines, arcs, circles, lightweight polylines,
// inserts and hatches (most of a large drawing) are read here, everything else by dxflib's
// parser. What
// the callbacks throw passes.
void read_dxf_groups(DXF_GROUPS& groups, DL_CreationInterface& reader);
