#pragma once
// PDF pages as vector data: the translator the PDF import reads pages through
// (`Farrow::PellamGetNumPagesPdf`, `Farrow::PellamTranslatePdf`). Each page's drawing (read by
// importers/pdf/pdf_pages) becomes an extended Gerber file in millimetres at true size, the
// page's lower left corner at the origin: fills are regions of the area their fill rule
// (non-zero or even-odd) encloses, taken apart by the Boolean engine, holes joined by cut-ins;
// strokes with round caps and joins are draws of round apertures of the stroke width, other
// strokes regions of their outline (butt, square and triangle caps, miter joins within the miter
// limit, bevel joins); text is filled as the outlines of its glyphs; what is painted in white is
// clear polarity, everything else dark. Clip paths (fill areas, stroke outlines, text) cut what is
// painted under them into regions. Images, shadings, bitmap-font glyphs, stroked text and clips
// by stroked text, image masks or soft masks are not drawn (the clips not applied), and dashed
// lines are drawn solid: they are counted for the import's notice.
// The Boolean engine keeps process-wide state: user-interface thread only.

#include "platform/CString.h"

#include <string>

struct PDF_PAGE;

namespace Farrow {
// The number of pages of the file; -1 with *error when it is not a readable PDF file.
int PellamGetNumPagesPdf(const char* pdf_path, CString* error);
// The Gerber text of a page's drawing. not_drawn receives what the page paints that is not
// drawn ("2 images, 1 shading"), empty when nothing. Throws std::runtime_error when a point or
// width lies beyond the coordinates the job can hold.
std::string pdf_page_gerber(const PDF_PAGE& page, int page_number, CString* not_drawn);
// Page `page` (from 0) of the PDF file written as a Gerber file at gerber_path (atomically).
// False with *error when the page cannot be read or the file cannot be written.
bool PellamTranslatePdf(const char* pdf_path, const char* gerber_path, int page, CString* error,
                        CString* not_drawn = nullptr);
} // namespace Farrow

// Reads every page of the PDF file onto `layer` through the Gerber import, one temporary
// translation per page in the private temporary folder, removed after it is read. A page that
// cannot be translated is skipped (named in a warning); a page whose translation cannot be read
// ends the import. False (reported) when the file cannot be opened, no page could be translated
// or a page failed to read.
bool import_pdf(const CString& path, int layer);
