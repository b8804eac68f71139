// Finds and loads the PDF library at the first PDF read (importers/pdf/pdf_pages.h).

#include "foundation/paths.h"
#include "importers/pdf/pdf_pages.h"

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <vector>

#ifndef QUILLON_PDF_LIBRARY
#define QUILLON_PDF_LIBRARY ""
#endif

namespace {

constexpr const char k_pdf_library_name[] = "libquillon_pdf.so";

struct PDF_LIBRARY_ENTRIES {
    decltype(&quillon_pdf_library_page_count) page_count = nullptr;
    decltype(&quillon_pdf_library_read_page) read_page = nullptr;
    std::string failure;
};

// Beside the running program, in the lib folder beside its bin folder (an installed program),
// where the build put it, and last wherever the system's loader looks.
std::vector<std::string> pdf_library_candidates() {
    std::vector<std::string> out;
    const std::string self = module_file_name(nullptr).GetString();
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    if (!folder.empty()) {
        out.push_back(folder + k_pdf_library_name);
        out.push_back(folder + "../lib/" + k_pdf_library_name);
    }
    if (*QUILLON_PDF_LIBRARY)
        out.push_back(QUILLON_PDF_LIBRARY);
    out.push_back(k_pdf_library_name);
    return out;
}

const PDF_LIBRARY_ENTRIES& loaded_pdf_library() {
    static PDF_LIBRARY_ENTRIES loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string errors;
        for (const std::string& path : pdf_library_candidates()) {
            void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                if (const char* why = ::dlerror())
                    errors += std::string("\n") + why;
                continue;
            }
            loaded.page_count = reinterpret_cast<decltype(loaded.page_count)>(
                ::dlsym(handle, "quillon_pdf_library_page_count"));
            loaded.read_page = reinterpret_cast<decltype(loaded.read_page)>(
                ::dlsym(handle, "quillon_pdf_library_read_page"));
            if (loaded.page_count && loaded.read_page)
                return;
            errors += "\n" + path + ": not the PDF library (its entry points are missing)";
            loaded.page_count = nullptr;
            loaded.read_page = nullptr;
            ::dlclose(handle);
        }
        loaded.failure = std::string("the PDF library (") + k_pdf_library_name +
                         ") could not be loaded:" + errors;
    });
    return loaded;
}

} // namespace

int quillon_pdf_page_count(const char* path, std::string* error) {
    const PDF_LIBRARY_ENTRIES& pdf = loaded_pdf_library();
    if (!pdf.page_count) {
        if (error)
            *error = pdf.failure;
        return -1;
    }
    return pdf.page_count(path, error);
}

bool quillon_pdf_read_page(const char* path, int page, PDF_PAGE* out, std::string* error) {
    const PDF_LIBRARY_ENTRIES& pdf = loaded_pdf_library();
    if (!pdf.page_count) {
        *out = PDF_PAGE{};
        if (error)
            *error = pdf.failure;
        return false;
    }
    return pdf.read_page(path, page, out, error);
}
