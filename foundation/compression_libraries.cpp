/*
 * Loads each library with dlopen and fills its table of calls with dlsym. load_library does this
 * once per library inside a static local, and answer() turns the stored result into a pointer or
 * null with a reason. A failed load is stored too and is not tried again.
 */
#include "foundation/compression_libraries.h"

#include <dlfcn.h>

#include <initializer_list>

namespace {

template <class CALLS> struct LOADED {
    CALLS calls;
    bool complete = false;
    std::string why;
};

// The first of the names the loader finds (the versioned name the build linked against first).
void* open_library(std::initializer_list<const char*> names, std::string& why) {
    for (const char* name : names) {
        if (void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))
            return handle;
        // dlerror describes the latest failure, so it is read before the next name is tried.
        const char* reason = ::dlerror();
        why += why.empty() ? "" : "; ";
        why += reason ? reason : name;
    }
    return nullptr;
}

template <class POINTER>
void find_call(void* handle, const char* name, POINTER& out, bool& complete, std::string& why) {
    // A missing call does not end the search, so the reason lists all the missing names.
    out = reinterpret_cast<POINTER>(::dlsym(handle, name));
    if (!out) {
        why += why.empty() ? "" : "; ";
        why += std::string("the call ") + name + " is missing";
        complete = false;
    }
}

#define QUILLON_FIND_CALL(name)                                                                    \
    find_call(handle, #name, loaded.calls.name, loaded.complete, loaded.why);

// Opens the first of `names` and looks up every call of the table with `find_calls`; the
// answer is complete only when the library and all its calls were found.
template <class CALLS, class FIND>
LOADED<CALLS> load_library(std::initializer_list<const char*> names, FIND find_calls) {
    LOADED<CALLS> loaded;
    void* handle = open_library(names, loaded.why);
    if (!handle)
        return loaded;
    // Drops the reasons left by names that failed before one opened. The handle is never closed,
    // because the table's pointers lead into the library.
    loaded.why.clear();
    loaded.complete = true;
    find_calls(handle, loaded);
    return loaded;
}

const LOADED<ZIP_CALLS>& zip_library() {
    static const LOADED<ZIP_CALLS> library = load_library<ZIP_CALLS>(
        {"libzip.so.4", "libzip.so"},
        [](void* handle, LOADED<ZIP_CALLS>& loaded) { QUILLON_ZIP_CALLS(QUILLON_FIND_CALL) });
    return library;
}

const LOADED<ARCHIVE_CALLS>& archive_library() {
    static const LOADED<ARCHIVE_CALLS> library = load_library<ARCHIVE_CALLS>(
        {"libarchive.so.13", "libarchive.so"}, [](void* handle, LOADED<ARCHIVE_CALLS>& loaded) {
            QUILLON_ARCHIVE_CALLS(QUILLON_FIND_CALL)
        });
    return library;
}

// On success *why is left as it was.
template <class CALLS> const CALLS* answer(const LOADED<CALLS>& library, std::string* why) {
    if (library.complete)
        return &library.calls;
    if (why)
        *why = library.why;
    return nullptr;
}

} // namespace

const ZIP_CALLS* zip_calls(std::string* why) {
    return answer(zip_library(), why);
}

const ARCHIVE_CALLS* archive_calls(std::string* why) {
    return answer(archive_library(), why);
}
