#include "platform/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

size_t clamp_index(int index, size_t size) {
    if (index < 0)
        return 0;
    return std::min(static_cast<size_t>(index), size);
}

} // namespace

CString format_string_v(const char* format, va_list args) {
    if (!format)
        return CString();
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return CString();
    if (n < static_cast<int>(sizeof small))
        return CString(small, n);
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return CString(std::move(out));
}

CString format_string(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CString s = format_string_v(format, args);
    va_end(args);
    return s;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
    *this = format_string_v(format, args);
}

void CString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::AppendFormatV(const char* format, va_list args) {
    s_ += format_string_v(format, args).str();
}

CString CString::Left(int count) const {
    return CString(s_.substr(0, clamp_index(count, s_.size())));
}

CString CString::Mid(int first) const {
    size_t f = clamp_index(first, s_.size());
    return CString(s_.substr(f));
}

CString CString::Mid(int first, int count) const {
    size_t f = clamp_index(first, s_.size());
    if (count < 0)
        count = 0;
    return CString(s_.substr(f, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    size_t n = clamp_index(count, s_.size());
    return CString(s_.substr(s_.size() - n));
}

CString CString::SpanIncluding(const char* chars) const {
    size_t n = s_.find_first_not_of(chars ? chars : "");
    return CString(s_.substr(0, n));
}

CString CString::SpanExcluding(const char* chars) const {
    size_t n = s_.find_first_of(chars ? chars : "");
    return CString(s_.substr(0, n));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || static_cast<size_t>(start) > s_.size())
        return -1;
    size_t p = s_.find(ch, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
    if (!sub || start < 0 || static_cast<size_t>(start) > s_.size())
        return -1;
    size_t p = s_.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
    size_t p = s_.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* chars) const {
    size_t p = s_.find_first_of(chars ? chars : "");
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Replace(char old_ch, char new_ch) {
    int n = 0;
    for (char& c : s_)
        if (c == old_ch) {
            c = new_ch;
            ++n;
        }
    return n;
}

int CString::Replace(const char* old_text, const char* new_text) {
    if (!old_text || !*old_text)
        return 0;
    const std::string from(old_text), to(new_text ? new_text : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (size_t hit; (hit = s_.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(s_, pos, hit - pos);
        out += to;
        ++n;
    }
    if (n) {
        out.append(s_, pos, std::string::npos);
        s_ = std::move(out);
    }
    return n;
}

int CString::Remove(char ch) {
    size_t before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
    return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char ch) {
    s_.insert(clamp_index(index, s_.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text) {
    if (text)
        s_.insert(clamp_index(index, s_.size()), text);
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (count > 0 && index >= 0 && static_cast<size_t>(index) < s_.size())
        s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char ch) {
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(const char* chars) {
    return TrimRight(chars).TrimLeft(chars);
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < s_.size() && is_space(s_[i]))
        ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char ch) {
    size_t i = 0;
    while (i < s_.size() && s_[i] == ch)
        ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(const char* chars) {
    size_t i = s_.find_first_not_of(chars ? chars : "");
    s_.erase(0, i == std::string::npos ? s_.size() : i);
    return *this;
}

CString& CString::TrimRight() {
    while (!s_.empty() && is_space(s_.back()))
        s_.pop_back();
    return *this;
}

CString& CString::TrimRight(char ch) {
    while (!s_.empty() && s_.back() == ch)
        s_.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* chars) {
    size_t i = s_.find_last_not_of(chars ? chars : "");
    s_.erase(i == std::string::npos ? 0 : i + 1);
    return *this;
}

CString& CString::MakeUpper() {
    std::transform(s_.begin(), s_.end(), s_.begin(), ascii_upper);
    return *this;
}

CString& CString::MakeLower() {
    std::transform(s_.begin(), s_.end(), s_.begin(), ascii_lower);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(s_.begin(), s_.end());
    return *this;
}

int CString::Compare(const char* other) const {
    return std::strcmp(s_.c_str(), other ? other : "");
}

int CString::CompareNoCase(const char* other) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(s_.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(other ? other : "");
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(ascii_lower(static_cast<char>(*a)));
        int cb = static_cast<unsigned char>(ascii_lower(static_cast<char>(*b)));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

CString CString::Tokenize(const char* delims, int& pos) const {
    const char* d = delims ? delims : "";
    if (pos < 0 || static_cast<size_t>(pos) >= s_.size()) {
        pos = -1;
        return CString();
    }
    size_t start = s_.find_first_not_of(d, static_cast<size_t>(pos));
    if (start == std::string::npos) {
        pos = -1;
        return CString();
    }
    size_t end = s_.find_first_of(d, start);
    if (end == std::string::npos)
        end = s_.size();
    pos = static_cast<int>(end == s_.size() ? end : end + 1);
    return CString(s_.substr(start, end - start));
}

char* CString::GetBuffer(int min_length) {
    if (min_length > GetLength())
        s_.resize(static_cast<size_t>(min_length));
    return s_.data();
}

char* CString::GetBufferSetLength(int length) {
    s_.resize(static_cast<size_t>(std::max(length, 0)));
    return s_.data();
}

void CString::ReleaseBuffer(int new_length) {
    if (new_length < 0)
        s_.resize(std::strlen(s_.c_str()));
    else
        s_.resize(static_cast<size_t>(new_length));
}
