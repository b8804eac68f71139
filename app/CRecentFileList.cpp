/*
 * Keeps a vector of paths in step with numbered registry values. ReadList sets the profile key and
 * fills the vector; Add and Remove change the vector and have WriteList store all of it again.
 * Until ReadList has supplied a key, changes stay in memory only.
 */
#include "app/CRecentFileList.h"

#include "platform/CRegistry.h"

#include <algorithm>
#include <cstddef>

CRecentFileList::CRecentFileList(const char* section, const char* entry_format, size_t size)
    : section_(section), entry_format_(entry_format), capacity_(size) {}

void CRecentFileList::ReadList(const char* profile_key) {
    profile_key_ = profile_key;
    paths_.clear();
    const CRegistry registry;
    const CString key = profile_key_ + "\\" + section_;
    for (size_t i = 0; i < capacity_; ++i) {
        CString name;
        name.Format(entry_format_.GetString(), int(i + 1));
        CString path;
        // A gap closes up: with only File1 and File3 stored, they become indexes 0 and 1, and the
        // next write renumbers them.
        if (!registry.GetString(key, name, path) || path.IsEmpty())
            continue;
        if (std::find(paths_.begin(), paths_.end(), path) == paths_.end())
            paths_.push_back(path);
    }
}

bool CRecentFileList::WriteList() const {
    if (profile_key_.IsEmpty())
        return false;
    CRegistry registry;
    const CString key = profile_key_ + "\\" + section_;
    bool ok = true;
    for (size_t i = 0; i < capacity_; ++i) {
        CString name;
        name.Format(entry_format_.GetString(), int(i + 1));
        // Slots past the end are deleted, or a removed path would return at the next ReadList.
        if (i < paths_.size())
            ok = registry.SetString(key, name, paths_[i]) && ok;
        else
            registry.Delete(key, name);
    }
    return ok;
}

void CRecentFileList::Add(const char* path) {
    if (!path || !*path)
        return;
    // Made before the erase, since path may point into an element of paths_.
    const CString entry(path);
    paths_.erase(std::remove(paths_.begin(), paths_.end(), entry), paths_.end());
    paths_.insert(paths_.begin(), entry);
    if (paths_.size() > capacity_)
        paths_.resize(capacity_);
    WriteList();
}

void CRecentFileList::Remove(size_t index) {
    if (index >= paths_.size())
        return;
    paths_.erase(paths_.begin() + std::ptrdiff_t(index));
    WriteList();
}
