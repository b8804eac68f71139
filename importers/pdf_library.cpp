// Finds and loads the PDF library at the first PDF read (importers/pdf/pdf_pages.h).

#include "foundation/paths.h"
#include "foundation/program_library.h"
#include "importers/pdf/pdf_pages.h"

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

const PDF_LIBRARY_ENTRIES& loaded_pdf_library() {
    static PDF_LIBRARY_ENTRIES loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string errors;
        const std::vector<void*> entries = load_program_library(
            k_pdf_library_name, QUILLON_PDF_LIBRARY,
            {"quillon_pdf_library_page_count", "quillon_pdf_library_read_page"}, "PDF library",
            errors);
        if (!entries.empty()) {
            loaded.page_count = reinterpret_cast<decltype(loaded.page_count)>(entries[0]);
            loaded.read_page = reinterpret_cast<decltype(loaded.read_page)>(entries[1]);
            return;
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
