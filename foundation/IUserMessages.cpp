#include "foundation/IUserMessages.h"

CString KRV::IUserMessages::Choose(const CString&, const std::vector<CString>&) {
    return CString();
}
