#include "foundation/keywords.h"

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int find_keyword(const char* text, const char* const* table) {
    if (!text || !*text || !table)
        return -1;
    for (int k = 0; table[k]; ++k) {
        const char* e = table[k];
        int i = 0;
        while (text[i] && upper(text[i]) == upper(e[i]))
            ++i;
        if (!text[i])
            return k;
    }
    return -1;
}

int find_keyword_prefix(const char* text, const char* const* table) {
    if (!text || !table)
        return 0;
    for (int k = 0; table[k]; ++k) {
        if (is_prefix_nocase(table[k], text))
            return k + 1;
    }
    return 0;
}

bool is_prefix_nocase(const char* prefix, const char* text) {
    if (!text)
        return false;
    if (!prefix)
        return true;
    for (; *prefix; ++prefix, ++text) {
        if (upper(*prefix) != upper(*text))
            return false;
    }
    return true;
}

bool is_all_keyword(const char* text) {
    return is_prefix_nocase(text, "All");
}

int common_prefix_length(const char* a, const char* b) {
    if (!a || !b)
        return 0;
    int n = 0;
    while (a[n] && upper(a[n]) == upper(b[n]))
        ++n;
    return n;
}

const char* skip_blanks(const char* text) {
    if (!text)
        return text;
    while (static_cast<unsigned char>(*text) < 0x80 && *text && is_c_space(*text))
        ++text;
    return text;
}

bool contains_in_order(const char* text, std::initializer_list<const char*> patterns) {
    if (patterns.size() == 0)
        return true;
    if (!text)
        return false;
    const char* pos = text;
    for (const char* pattern : patterns) {
        if (!pattern)
            pattern = "";
        for (;;) {
            if (!*pos)
                return false;
            int i = 0;
            while (pattern[i] && upper(pattern[i]) == upper(pos[i]))
                ++i;
            if (!pattern[i]) {
                pos += i;
                break;
            }
            ++pos;
        }
    }
    return true;
}

bool cstring_less(const CString& a, const CString& b) {
    return a.Compare(b) < 0;
}

int compare_int(const int* a, const int* b) {
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int (*g_sort_compare)(int, int) = nullptr;

int compare_via_global(const int* a, const int* b) {
    return g_sort_compare(*a, *b);
}

unsigned binary_search_index(const void* key, const void* base, size_t count, size_t size,
                             int (*compare)(const void* element, const void* key)) {
    if (count == 0)
        return 0;
    const char* bytes = static_cast<const char*>(base);
    size_t lo = 0;
    size_t hi = count;
    size_t mid = count / 2;
    for (;;) {
        int c = compare(bytes + mid * size, key);
        if (c < 0)
            lo = mid + 1;
        else if (c > 0)
            hi = mid;
        else
            return static_cast<unsigned>(mid);
        mid = lo + (hi - lo) / 2;
        if (hi == lo)
            return static_cast<unsigned>(mid);
    }
}
