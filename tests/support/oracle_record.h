#pragma once
// What outside programs (gerbv, rsvg-convert, ezdxf, GEOS, the test-only interpreters) answered
// for a test's cases, kept in a committed file and keyed by a digest of everything the program
// was given: the bytes our program wrote for it, the window, the oracle's version. A test looks
// each case up first; found, it takes the recorded numbers (the same input gives the same answer),
// otherwise it runs the program as before and notes the case as new. So a change of our output
// is still judged by the program itself; only an unchanged one is not judged again.
//
// QUILLON_ORACLE_RECORD=1 runs every case through its program and writes the file anew (below
// the checkout; scripts/record_oracle_results.sh runs the tests that keep one). A run that found
// new cases says so on its output and names that script.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// FNV-1a (64 bits) of the parts added, each with its length.
class ORACLE_DIGEST {
public:
    ORACLE_DIGEST& add(std::string_view bytes);
    ORACLE_DIGEST& add(int64_t n);
    ORACLE_DIGEST& add(double v); // by its text at 9 significant digits
    // The file's bytes; an unreadable file adds a marker of its own.
    ORACLE_DIGEST& add_file(const std::string& path);
    // The file's lines but those starting with `comment` (after blanks): comments the program
    // reading it ignores, such as the date and time our writers put into their headers.
    ORACLE_DIGEST& add_file_without_comments(const std::string& path, std::string_view comment);
    ORACLE_DIGEST& add_file_without_comments(const std::string& path,
                                             std::initializer_list<std::string_view> comments);
    // Dark pixels as bits, row by row: `dark(x, y)` for 0 <= x < w, 0 <= y < h.
    template <class DARK> ORACLE_DIGEST& add_pixels(const DARK& dark, int w, int h) {
        add(int64_t(w)).add(int64_t(h));
        uint8_t byte = 0;
        int bits = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                byte = uint8_t(byte << 1 | (dark(x, y) ? 1 : 0));
                if (++bits == 8) {
                    mix(byte);
                    byte = 0;
                    bits = 0;
                }
            }
        mix(byte);
        return *this;
    }
    // A one-bit raster's rows as stored (MonoBitmap: width(), height(), row(y), the bits beyond
    // the width clear), byte by byte: much faster than add_pixels.
    template <class RASTER> ORACLE_DIGEST& add_raster(const RASTER& r) {
        add(int64_t(r.width())).add(int64_t(r.height()));
        const size_t bytes = (size_t(r.width()) + 7) / 8;
        for (int y = 0; y < r.height(); ++y) {
            const uint8_t* row = r.row(y);
            for (size_t k = 0; k < bytes; ++k)
                mix(row[k]);
        }
        return *this;
    }
    uint64_t value() const { return h_; }

private:
    void mix(uint8_t b) { h_ = (h_ ^ b) * 1099511628211ull; }
    uint64_t h_ = 14695981039346656037ull;
};

// The first line `command` prints (its version text), or "none" when it fails; for keys.
std::string oracle_version(const std::string& command);

class ORACLE_RECORD {
public:
    // `fixture`: the file's path below the checkout, e.g. "tests/export/fixtures/x.txt".
    explicit ORACLE_RECORD(std::string fixture);
    ~ORACLE_RECORD(); // writes the file when recording; reports new cases
    ORACLE_RECORD(const ORACLE_RECORD&) = delete;
    ORACLE_RECORD& operator=(const ORACLE_RECORD&) = delete;

    // The recorded numbers of case `name` for inputs of digest `key`; nothing when the case was
    // recorded for other inputs, is not recorded, or every case is being recorded.
    std::optional<std::vector<double>> find(const std::string& name, uint64_t key) const;
    // The numbers the program gave for case `name` (kept for the file when recording).
    void keep(const std::string& name, uint64_t key, const std::vector<double>& values);
    bool recording() const { return recording_; }
    int recorded_cases() const { return int(entries_.size()); }

private:
    struct ENTRY {
        std::string name;
        uint64_t key = 0;
        std::vector<double> values;
    };
    std::string fixture_;
    bool recording_ = false;
    std::vector<ENTRY> entries_; // as read
    std::vector<ENTRY> fresh_;   // run this time
};
