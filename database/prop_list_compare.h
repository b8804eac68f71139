#pragma once
// Whether two property lists hold the same properties in the same order (definition and value
// word), for the code that must tell a changed element from an unchanged one.

#include "database/EL_PROP.h"

inline bool prop_lists_equal(const PROP_LIST& a, const PROP_LIST& b) {
    const EL_PROP* p = a.head;
    const EL_PROP* q = b.head;
    for (; p && q; p = p->next, q = q->next)
        if (p->def != q->def || p->word != q->word)
            return false;
    return !p && !q;
}
