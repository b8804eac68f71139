#pragma once
// A list of recently used file paths, newest first, at most `size` entries and no path twice,
// kept in the registry under "<profile key>\<section>" as "<entry>1", "<entry>2", ... (the
// file list: section "Recent File List", entries "File%d", 10 entries). Every change is written
// back at once, so that a rebuilt window finds the list as it was left. Qt-free; user-interface
// thread only. Registry failures leave the list in memory as it is.

#include "platform/CString.h"

#include <vector>

class CRecentFileList {
public:
    CRecentFileList(const char* section, const char* entry_format, size_t size);

    // Reads the list from "<profile_key>\<section>"; entries that are empty or repeated are
    // dropped. The profile key is kept for the writes that follow.
    void ReadList(const char* profile_key);
    // Writes the list (missing entries are deleted); false when the registry refused.
    bool WriteList() const;
    // Puts the path first, removing an older entry of the same path; written at once.
    void Add(const char* path);
    void Remove(size_t index);
    size_t size() const { return paths_.size(); }
    size_t capacity() const { return capacity_; }
    const CString& operator[](size_t index) const { return paths_[index]; }
    const std::vector<CString>& paths() const { return paths_; }

private:
    CString section_;
    CString entry_format_;
    size_t capacity_;
    CString profile_key_;
    std::vector<CString> paths_;
};
