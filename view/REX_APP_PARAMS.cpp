/*
 * Fills the record with pointers to the program's global tables, not copies, so their later
 * changes show through it; the job name is taken at the call and needs a new fill.
 */
#include "view/REX_APP_PARAMS.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "foundation/units.h"

REX_HOST g_rex_host;

void init_rex_params(REX_APP_PARAMS& params, bool flag, uintptr_t a, uintptr_t b, uintptr_t c) {
    params.element_tables = ELEMENT_TABLES;
    params.layer_descriptors = LAYER_DESCRIPTORS;
    params.units = &METRIC_UNITS;
    params.job_name = g_rex_host.job_title ? g_rex_host.job_title() : LAYER_DESCRIPTORS[0].name;
    params.flag = flag ? 1 : 0;
    params.c = c;
    params.message.Empty();
    params.main_window = g_rex_host.main_window;
    params.b = b;
    params.a = a;
    params.tail = 0;
}
