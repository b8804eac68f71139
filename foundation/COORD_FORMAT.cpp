#include "foundation/COORD_FORMAT.h"

CString DescribeCoordFormat(const COORD_FORMAT& format) {
    CString text;
    text.Format("%d.%d, %s zeros suppressed, %s, %s", int(format.integer_digits),
                int(format.decimal_digits),
                (format.flags & COORD_FORMAT::k_leading_zeros_suppressed) ? "Leading" : "Trailing",
                (format.flags & COORD_FORMAT::k_absolute) ? "Absolute" : "Incremental",
                (format.flags & COORD_FORMAT::k_metric) ? "Metric" : "English");
    return text;
}
