#include "database/transcode_lines.h"

#include "platform/AtomicOutputFile.h"

#include <fstream>
#include <iterator>
#include <string>

CString transcode_line(bool tool, int from, int to) {
    CString line;
    if (tool)
        line.Format("T%-3d --> T%d\n", from, to);
    else
        line.Format("D%-4d --> D%d\n", from, to);
    return line;
}

bool append_report_text(const CString& path, const CString& text) {
    std::string bytes;
    {
        std::ifstream in(path.GetString(), std::ios::binary);
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bytes.append(text.GetString(), size_t(text.GetLength()));
    return write_file_atomically(path.GetString(), bytes.data(), bytes.size());
}
