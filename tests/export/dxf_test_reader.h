/*
 * Reading takes two passes: the file is first split into pairs of a group code and its value, then
 * one walk over the pairs sorts them into entities, block names and layer names. The walk keeps
 * the current section, table and block as state, and each code 0 closes the record before it.
 * Values stay text until a test asks an entity for a number. Check ok before trusting the lists,
 * since a file that can't be opened or is cut short still gives a result.
 */
#pragma once
// A small reader of ASCII DXF files for the DXF writer's tests: the entities of the ENTITIES
// section and of every block, each with its group codes in order.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

struct DXF_TEST_ENTITY {
    std::string type;
    std::string block; // the block holding it; empty in ENTITIES
    std::vector<std::pair<int, std::string>> codes;

    // The n-th value of a group code ("" when absent).
    std::string text(int code, int n = 0) const {
        // n drops only on a matching code, so with n = 1 the first match lowers it to 0 and the
        // second is returned.
        for (const auto& [c, v] : codes)
            if (c == code && n-- == 0)
                return v;
        return std::string();
    }
    // An absent code reads as 0.0, just like a written zero; use count() to tell them apart.
    double real(int code, int n = 0) const { return std::atof(text(code, n).c_str()); }
    int count(int code) const {
        int k = 0;
        for (const auto& [c, v] : codes)
            k += c == code;
        return k;
    }
    std::vector<double> reals(int code) const {
        std::vector<double> out;
        for (const auto& [c, v] : codes)
            if (c == code)
                out.push_back(std::atof(v.c_str()));
        return out;
    }
};

struct DXF_TEST_FILE {
    std::vector<DXF_TEST_ENTITY> entities; // ENTITIES and blocks' contents
    std::vector<std::string> blocks;       // block names in order
    std::vector<std::string> layers;       // LAYER table names
    // Header variables are kept only here, as the walk makes no entity of them.
    std::vector<std::pair<int, std::string>> all;
    bool ok = false;

    // An empty block selects the ENTITIES section. The pointers go into entities, so they dangle
    // once this object is destroyed or assigned anew.
    std::vector<const DXF_TEST_ENTITY*> of(const std::string& type, const std::string& block) const {
        std::vector<const DXF_TEST_ENTITY*> out;
        for (const DXF_TEST_ENTITY& e : entities)
            if (e.type == type && e.block == block)
                out.push_back(&e);
        return out;
    }
    // The value after a header variable's name.
    std::string header(const std::string& name, int code) const {
        for (size_t i = 0; i + 1 < all.size(); ++i)
            if (all[i].first == 9 && all[i].second == name)
                for (size_t j = i + 1; j < all.size() && all[j].first != 9 && all[j].first != 0; ++j)
                    if (all[j].first == code)
                        return all[j].second;
        return std::string();
    }
};

inline DXF_TEST_FILE read_dxf_test_file(const std::string& path) {
    DXF_TEST_FILE f;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return f;
    std::string line, value;
    auto strip = [](std::string& s) {
        // Binary mode keeps the '\r' of CRLF line ends, which would spoil comparisons such as v ==
        // "SECTION".
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
            s.pop_back();
    };
    while (std::getline(in, line) && std::getline(in, value)) {
        strip(line);
        strip(value);
        f.all.emplace_back(std::atoi(line.c_str()), value);
    }
    std::string section, block, table;
    DXF_TEST_ENTITY* current = nullptr;
    for (size_t i = 0; i < f.all.size(); ++i) {
        const auto& [code, v] = f.all[i];
        if (code == 0) {
            // Pairs up to the next entity, such as a BLOCK's own name and base point, are thus
            // dropped.
            current = nullptr;
            if (v == "SECTION" && i + 1 < f.all.size()) {
                section = f.all[i + 1].second;
                continue;
            }
            if (v == "TABLE" && i + 1 < f.all.size()) {
                table = f.all[i + 1].second;
                continue;
            }
            if (v == "ENDSEC" || v == "ENDTAB" || v == "EOF")
                continue;
            if (section == "TABLES" && table == "LAYER" && v == "LAYER") {
                for (size_t j = i + 1; j < f.all.size() && f.all[j].first != 0; ++j)
                    if (f.all[j].first == 2)
                        f.layers.push_back(f.all[j].second);
                continue;
            }
            if (section == "BLOCKS" && v == "BLOCK") {
                for (size_t j = i + 1; j < f.all.size() && f.all[j].first != 0; ++j)
                    if (f.all[j].first == 2) {
                        block = f.all[j].second;
                        f.blocks.push_back(block);
                        break;
                    }
                continue;
            }
            if (section == "BLOCKS" && v == "ENDBLK") {
                block.clear();
                continue;
            }
            if (section == "ENTITIES" || section == "BLOCKS") {
                f.entities.push_back({v, section == "BLOCKS" ? block : std::string(), {}});
                // push_back may move the entities, so the pointer is taken afresh after each one.
                current = &f.entities.back();
            }
            continue;
        }
        if (current)
            current->codes.emplace_back(code, v);
    }
    // A file cut off before its last record fails here, though what was read stays in the lists.
    f.ok = !f.all.empty() && f.all.back().second == "EOF";
    return f;
}
