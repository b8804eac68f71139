// Finds and loads the PDF library at the first PDF read (importers/pdf/pdf_pages.h).

#include "foundation/paths.h"
#include "foundation/program_library.h"
#include "importers/pdf/pdf_pages.h"

#include <string>
#include <vector>

#ifndef QUILLON_PDF_LIBRARY
#define QUILLON_PDF_LIBRARY ""
#endif

namespace {

constexpr const char k_pdf_library_name[] = "libquillon_pdf.so";

// The static is set on the first call, so the library is opened once and the outcome, a failure
// included, is kept until the process ends. The order of the two names matters: the callers below
// pick an entry by its position, 0 or 1.
const PROGRAM_LIBRARY& pdf_library() {
    static const PROGRAM_LIBRARY library = open_program_library(
        k_pdf_library_name, QUILLON_PDF_LIBRARY,
        {"quillon_pdf_library_page_count", "quillon_pdf_library_read_page"}, "PDF library");
    return library;
}

} // namespace

int quillon_pdf_page_count(const char* path, std::string* error) {
    const PROGRAM_LIBRARY& pdf = pdf_library();
    if (!pdf.loaded()) {
        if (error)
            *error = pdf.failure;
        return -1;
    }
    return pdf.entry<decltype(&quillon_pdf_library_page_count)>(0)(path, error);
}

bool quillon_pdf_read_page(const char* path, int page, PDF_PAGE* out, std::string* error) {
    const PROGRAM_LIBRARY& pdf = pdf_library();
    // A failed load still empties the caller's page, so nothing from an earlier read stays in it.
    // `out` must therefore point to a page, while `error` may be null.
    if (!pdf.loaded()) {
        *out = PDF_PAGE{};
        if (error)
            *error = pdf.failure;
        return false;
    }
    return pdf.entry<decltype(&quillon_pdf_library_read_page)>(1)(path, page, out, error);
}
