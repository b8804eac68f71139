#include "foundation/FoundationHooks.h"

FoundationHooks& foundation_hooks() {
    static FoundationHooks hooks;
    return hooks;
}
