#pragma once
// The program's own libraries loaded at their first use (the PDF reader, the HTTP client, the
// barcode encoder): looked
// for beside the running program, in the lib folder beside its bin folder (an installed program),
// where the build put it, and last wherever the system's loader looks.

#include "foundation/paths.h"

#include <dlfcn.h>

#include <string>
#include <vector>

// Opens the first of those places whose library has every one of the entry points named: their
// addresses in order, or an empty list with the loader's reason for each place in `errors`
// ("\n"-separated, the text a caller puts after its own message).
inline std::vector<void*> load_program_library(const char* name, const char* built_path,
                                               const std::vector<const char*>& entry_points,
                                               const char* what, std::string& errors) {
    std::vector<std::string> candidates;
    const std::string self = module_file_name(nullptr).GetString();
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    if (!folder.empty()) {
        candidates.push_back(folder + name);
        candidates.push_back(folder + "../lib/" + name);
    }
    if (built_path && *built_path)
        candidates.push_back(built_path);
    candidates.push_back(name);
    for (const std::string& path : candidates) {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (const char* why = ::dlerror())
                errors += std::string("\n") + why;
            continue;
        }
        std::vector<void*> found;
        for (const char* entry : entry_points)
            if (void* address = ::dlsym(handle, entry))
                found.push_back(address);
        if (found.size() == entry_points.size())
            return found;
        errors += "\n" + path + ": not the " + what + " (" +
                  (entry_points.size() == 1 ? "its entry point is" : "its entry points are") +
                  " missing)";
        ::dlclose(handle);
    }
    return {};
}

// A program library's entry points in the order named, or none with `failure` saying why
// ("the <what> (<name>) could not be loaded:" and the loader's reasons).
struct PROGRAM_LIBRARY {
    std::vector<void*> entries;
    std::string failure;

    bool loaded() const { return !entries.empty(); }
    template <class FUNCTION> FUNCTION entry(size_t index) const {
        return reinterpret_cast<FUNCTION>(entries[index]);
    }
};

// Opens a library once per caller: hold the answer in a function's static, made at the first
// use (and by one thread only).
inline PROGRAM_LIBRARY open_program_library(const char* name, const char* built_path,
                                            const std::vector<const char*>& entry_points,
                                            const char* what) {
    PROGRAM_LIBRARY library;
    std::string errors;
    library.entries = load_program_library(name, built_path, entry_points, what, errors);
    if (!library.loaded())
        library.failure =
            std::string("the ") + what + " (" + name + ") could not be loaded:" + errors;
    return library;
}
