#pragma once
// An 8-bit string with the members the program's code uses, held in a std::string.
// Bytes are kept exactly as they are (no encoding is assumed); case functions touch ASCII only.
// Positions are zero-based ints; -1 means "not found", as the callers expect.

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* text) : s_(text ? text : "") {}
    CString(const char* text, int length) : s_(text ? std::string(text, length) : std::string()) {}
    CString(const std::string& text) : s_(text) {}
    CString(std::string&& text) : s_(std::move(text)) {}
    CString(std::string_view text) : s_(text) {}
    CString(char ch, int repeat = 1) : s_(repeat > 0 ? repeat : 0, ch) {}

    // The framework's implicit conversion to a C string; valid until the next change.
    operator const char*() const { return s_.c_str(); }
    const char* GetString() const { return s_.c_str(); }
    const std::string& str() const { return s_; }
    std::string& str() { return s_; }

    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    char GetAt(int index) const { return s_.at(static_cast<size_t>(index)); }
    void SetAt(int index, char ch) { s_.at(static_cast<size_t>(index)) = ch; }
    char operator[](int index) const { return GetAt(index); }

    // printf-style formatting; the format is a program text, never outside input.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormatV(const char* format, va_list args);

    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* chars) const;
    CString SpanExcluding(const char* chars) const;

    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    int Replace(char old_ch, char new_ch);
    int Replace(const char* old_text, const char* new_text);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* chars);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* chars);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // <0, 0, >0 like strcmp; CompareNoCase folds ASCII letters only.
    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    // Splits off the next token delimited by any of `delims`; `pos` advances, -1 at the end.
    CString Tokenize(const char* delims, int& pos) const;

    // Direct buffer access: GetBuffer(n) makes room for n bytes, ReleaseBuffer(-1) cuts at the
    // first zero byte, ReleaseBuffer(n) sets the length to n.
    char* GetBuffer(int min_length = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int new_length = -1);

    CString& operator=(const char* text) {
        s_ = text ? text : "";
        return *this;
    }
    CString& operator=(char ch) {
        s_.assign(1, ch);
        return *this;
    }
    CString& operator+=(const CString& other) {
        s_ += other.s_;
        return *this;
    }
    CString& operator+=(const char* text) {
        if (text)
            s_ += text;
        return *this;
    }
    CString& operator+=(char ch) {
        s_ += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b) {
        return CString(a.s_ + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b) {
        return CString(std::string(a ? a : "") + b.s_);
    }
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.s_); }

    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

private:
    std::string s_;
};

// Inside a printf-style function: declares CString `out` holding the function's own arguments
// after `format` formatted by it (a null format gives an empty text).
#define FORMAT_VARARGS(out, format)                                                                \
    CString out;                                                                                   \
    {                                                                                              \
        va_list varargs_;                                                                          \
        va_start(varargs_, format);                                                                \
        out = format_string_v(format, varargs_);                                                   \
        va_end(varargs_);                                                                          \
    }

// Formats printf-style into a new CString; a null format gives an empty text.
CString format_string(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString format_string_v(const char* format, va_list args);
