/*
 * Lets a test reuse the numbers an outside program gave earlier, as long as the input still
 * digests to the same key. The digest methods feed texts, numbers and files into one running
 * 64-bit hash, so the order of the calls matters as much as their content. The record loads its
 * file on construction, answers lookups from that list alone and collects newly run cases in a
 * second one. Its destructor reports the second list or, when recording, makes it the new file.
 */
#include "support/oracle_record.h"

#include "support/checkout_paths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Case names go into the file as one word: spaces become '?'.
std::string word_of(std::string name) {
    // The constructor splits lines at blanks, so a blank inside a name would shift the key and
    // values; find() maps names the same way, so "a b" matches the stored "a?b".
    for (char& c : name)
        if (c == ' ' || c == '\t' || c == '\n')
            c = '?';
    return name;
}

// 17 significant digits bring a double back exactly through strtod.
std::string number_text(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

} // namespace

// The length goes first so that part borders count: "ab" then "c" differs from "a" then "bc".
ORACLE_DIGEST& ORACLE_DIGEST::add(std::string_view bytes) {
    add(int64_t(bytes.size()));
    for (const char c : bytes)
        mix(uint8_t(c));
    return *this;
}

ORACLE_DIGEST& ORACLE_DIGEST::add(int64_t n) {
    // Lowest byte first by shifting, so the key does not depend on the machine's byte order: 258
    // mixes 2, 1, then six zeros.
    for (int k = 0; k < 8; ++k)
        mix(uint8_t(uint64_t(n) >> (8 * k)));
    return *this;
}

ORACLE_DIGEST& ORACLE_DIGEST::add(double v) {
    char text[40];
    // Differences beyond the ninth digit leave the key alone: 0.1 + 0.2 and 0.3 both give "0.3".
    std::snprintf(text, sizeof text, "%.9g", v);
    return add(std::string_view(text));
}

ORACLE_DIGEST& ORACLE_DIGEST::add_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return add(std::string_view("(unreadable)"));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return add(std::string_view(bytes.str()));
}

ORACLE_DIGEST& ORACLE_DIGEST::add_file_without_comments(const std::string& path,
                                                        std::string_view comment) {
    return add_file_without_comments(path, {comment});
}

ORACLE_DIGEST&
ORACLE_DIGEST::add_file_without_comments(const std::string& path,
                                         std::initializer_list<std::string_view> comments) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return add(std::string_view("(unreadable)"));
    for (std::string line; std::getline(in, line);) {
        // An all-blank line gives npos, which substr would throw on; the test below guards that,
        // and the line is digested like any other.
        const size_t start = line.find_first_not_of(" \t");
        bool comment = false;
        for (const std::string_view c : comments)
            comment = comment || (start != std::string::npos &&
                                  std::string_view(line).substr(start).starts_with(c));
        if (!comment)
            add(std::string_view(line));
    }
    return *this;
}

std::string oracle_version(const std::string& command) {
    // The parentheses make the redirection cover the whole command, even several joined by
    // semicolons.
    FILE* p = popen(("(" + command + ") 2>/dev/null").c_str(), "r");
    if (!p)
        return "none";
    char line[512] = {0};
    const bool got = std::fgets(line, sizeof line, p) != nullptr;
    // Read to the end: a pipe closed early would end the program by SIGPIPE.
    for (char rest[512]; std::fgets(rest, sizeof rest, p);) {
    }
    const int status = pclose(p);
    if (!got || status != 0)
        return "none";
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

ORACLE_RECORD::ORACLE_RECORD(std::string fixture) : fixture_(std::move(fixture)) {
    const char* env = std::getenv("QUILLON_ORACLE_RECORD");
    recording_ = env && *env && std::string(env) != "0";
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/" + fixture_);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        ENTRY e;
        std::string key;
        // A line without both a name and a key is skipped; a missing file simply leaves no
        // entries, so every lookup misses.
        if (!(fields >> e.name >> key))
            continue;
        e.key = std::strtoull(key.c_str(), nullptr, 16);
        for (std::string v; fields >> v;)
            e.values.push_back(std::strtod(v.c_str(), nullptr));
        entries_.push_back(std::move(e));
    }
}

std::optional<std::vector<double>> ORACLE_RECORD::find(const std::string& name,
                                                       uint64_t key) const {
    if (recording_)
        return std::nullopt;
    const std::string w = word_of(name);
    for (const ENTRY& e : entries_)
        if (e.name == w && e.key == key)
            return e.values;
    return std::nullopt;
}

void ORACLE_RECORD::keep(const std::string& name, uint64_t key, const std::vector<double>& values) {
    // Kept even when not recording, since the destructor counts these; find() does not see them.
    fresh_.push_back({word_of(name), key, values});
}

ORACLE_RECORD::~ORACLE_RECORD() {
    if (!recording_) {
        if (!fresh_.empty())
            std::printf("%zu case(s) not in %s ran their outside program (their input changed); "
                        "scripts/record_oracle_results.sh records them\n",
                        fresh_.size(), fixture_.c_str());
        return;
    }
    if (fresh_.empty())
        return; // a run that stopped before its first case keeps the record it had
    const std::filesystem::path path = std::filesystem::path(QUILLON_SOURCE_DIR) / fixture_;
    const std::filesystem::path temporary = path.string() + ".tmp";
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    {
        // The inner block closes the stream before the rename, and writing beside the target
        // leaves the old record in place if an error is seen here.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "# What the outside programs answered for each case, keyed by a digest of their\n"
               "# input (tests/support/oracle_record.h); written by "
               "scripts/record_oracle_results.sh.\n";
        // Only this run's cases are written; entries read at the start are not merged in, so a
        // case that did not run drops out of the file.
        for (const ENTRY& e : fresh_) {
            char key[24];
            // Sixteen hex digits with leading zeros, read back by the constructor in base 16.
            std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(e.key));
            out << e.name << ' ' << key;
            for (const double v : e.values)
                out << ' ' << number_text(v);
            out << '\n';
        }
        if (!out) {
            std::printf("could not write %s\n", temporary.string().c_str());
            return;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec)
        std::printf("could not write %s: %s\n", path.string().c_str(), ec.message().c_str());
    else
        std::printf("recorded %zu case(s) in %s\n", fresh_.size(), fixture_.c_str());
}
