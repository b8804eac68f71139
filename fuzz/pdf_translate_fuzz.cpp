// libFuzzer target of the PDF translation: every input is written to a file and read as a PDF;
// its pages (at most three) are translated, and a translation must be Gerber text that ends with
// M02 (or the page is refused for a point beyond the job's coordinates). A file that is not a PDF
// ends in an error text.

#include "importers/pdf/pdf_pages.h"
#include "importers/pdf_translate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/quillon-fuzz-pdf-" + std::to_string(getpid()) + ".pdf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::string error;
    const int pages = quillon_pdf_page_count(path.c_str(), &error);
    if (pages < 0 && error.empty())
        std::abort();
    for (int page = 0; page < pages && page < 3; ++page) {
        PDF_PAGE drawing;
        if (!quillon_pdf_read_page(path.c_str(), page, &drawing, &error)) {
            if (error.empty())
                std::abort();
            continue;
        }
        std::string gerber;
        try {
            gerber = Farrow::pdf_page_gerber(drawing, page, nullptr);
        } catch (const std::runtime_error&) {
            continue; // a point beyond the job's coordinates: the page is refused
        }
        if (gerber.size() < 5 || gerber.compare(gerber.size() - 5, 5, "M02*\n") != 0)
            std::abort();
    }
    return 0;
}
