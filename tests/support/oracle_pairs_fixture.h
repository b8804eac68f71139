#pragma once
// The committed answers of a shapely (GEOS) pair search on a real layer's merged copper areas
// (written by scripts/dfm_oracle_fixture.sh through tests/analyses/shapely_dfm_oracle.py): every
// pair of areas closer than a limit, with the nearest points of the two areas, so that a test
// finds the pair's areas among its own merged copper without running the oracle itself.

#include "geometry/lPOLYGROUP.h"
#include "support/densified_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

struct ORACLE_PAIRS {
    double limit = 0; // every pair closer than this
    size_t areas = 0; // the number of areas the oracle was given
    struct PAIR {
        lPOINT p1, p2; // the nearest points, p1 on the first area
        double distance;
    };
    std::vector<PAIR> pairs;
};

// The fixture's pairs ("# limit", "# areas", then "x1 y1 x2 y2 distance" lines).
inline ORACLE_PAIRS read_oracle_pairs(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path << " is missing (scripts/dfm_oracle_fixture.sh)";
    ORACLE_PAIRS out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        if (line.rfind("# limit ", 0) == 0)
            words >> key >> key >> out.limit;
        else if (line.rfind("# areas ", 0) == 0)
            words >> key >> key >> out.areas;
        if (line.empty() || line[0] == '#')
            continue;
        double x1, y1, x2, y2, d;
        words >> x1 >> y1 >> x2 >> y2 >> d;
        out.pairs.push_back({lPOINT(int32_t(std::lround(x1)), int32_t(std::lround(y1))),
                             lPOINT(int32_t(std::lround(x2)), int32_t(std::lround(y2))), d});
    }
    return out;
}

// For scripts/dfm_oracle_fixture.sh, when QUILLON_DFM_ORACLE_DUMP names a folder: the areas
// (arcs as chords at most `sagitta` inside) and the oracle's queries written there as
// <fixture>.areas, the fixture's head as <fixture>.head; true when written. `query` is the
// query text; `limit` goes into the head.
inline bool dump_areas_for_fixture(const std::string& fixture,
                                   const std::vector<const lPOLYGROUP*>& groups, double sagitta,
                                   const std::string& queries, double limit) {
    const char* dump = std::getenv("QUILLON_DFM_ORACLE_DUMP");
    if (!dump)
        return false;
    std::ofstream out(std::string(dump) + "/" + fixture + ".areas");
    out << std::setprecision(12);
    for (const lPOLYGROUP* g : groups) {
        out << "G";
        write_group_rings(out, *g, sagitta);
        out << "\n";
    }
    out << queries;
    std::ofstream(std::string(dump) + "/" + fixture + ".head")
        << "# limit " << std::setprecision(17) << limit << "\n# areas " << groups.size() << "\n";
    return true;
}

// The pair search's query for the fixture.
inline std::string pair_points_query(double limit) {
    std::ostringstream q;
    q << "PAIRPOINTS " << std::setprecision(17) << limit << "\n";
    return q.str();
}
