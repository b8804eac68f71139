#include "foundation/DATA_EXCHANGE.h"

bool DATA_EXCHANGE::fail(int id, const CString& text) {
    if (!failed) {
        failed = true;
        failed_id = id;
        message = text;
    }
    return false;
}
