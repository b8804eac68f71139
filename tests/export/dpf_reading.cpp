/*
 * Checks DPF output from two sides: the numbers in its contour text and the picture the whole file
 * makes. complex_area walks the text once, summing exact areas and, on request, sampling the same
 * contours into rings; expect_simple_contours then hands those rings to a shapely script and
 * compares its counts and areas. compare_interpreted_dpf has another script draw the file and
 * compares the dark pixels with a reference picture. Both scripts exchange data with this code
 * through files at paths the caller chooses.
 */
#include "dpf_reading.h"

#include "support/program_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

// `contours` must not be null and is reset here, while `rings` may be null and is appended to, so
// a caller wanting only this text's rings passes an empty string.
double complex_area(const std::string& text, int* contours, std::string* rings) {
    std::istringstream in(text);
    std::string token;
    double area = 0, part = 0;
    double x = 0, y = 0;
    *contours = 0;
    // The absolute value is taken per contour, so opposite directions cannot cancel out; a contour
    // inside another adds to the area instead of cutting a hole.
    const auto close = [&] {
        area += std::fabs(part);
        part = 0;
    };
    while (in >> token) {
        const char c = token[0];
        if ((c != 'M' && c != 'D' && c != 'C') || token.size() < 2 ||
            !(std::isdigit(static_cast<unsigned char>(token[1])) || token[1] == '-' ||
              token[1] == '.'))
            continue; // "COMPLEX,(" and ")"
        std::vector<double> v;
        std::string rest = token.substr(1);
        for (char& ch : rest)
            if (ch == ',')
                ch = ' ';
        // Reading stops at the first piece that is no number, so in "C1,0,0,0,CCW" the four
        // coordinates are kept and the direction word is dropped.
        std::istringstream numbers(rest);
        for (double d; numbers >> d;)
            v.push_back(d);
        const auto point = [&](double px, double py) {
            if (rings)
                *rings += " " + std::to_string(px) + " " + std::to_string(py);
        };
        if (c == 'M') {
            if (*contours)
                close();
            ++*contours;
            x = v.at(0);
            y = v.at(1);
            if (rings && !rings->empty())
                *rings += "\n";
            point(x, y);
            continue;
        }
        const double nx = v.at(0), ny = v.at(1);
        // Shoelace term of the straight edge. No closing edge is added, so a contour must return
        // to its start: (0,0), (2,0), (2,1), (0,0) gives 0 + 1 + 0 = 1.
        part += (x * ny - nx * y) / 2;
        if (c == 'C') {
            const double cx = v.at(2), cy = v.at(3);
            const bool ccw = token.find("CCW") != std::string::npos;
            const double r = std::hypot(x - cx, y - cy);
            // The angle difference is moved into the arc's direction, so equal ends mean a full
            // circle. From 0 to 90 degrees clockwise, +90 becomes -270.
            double sweep = std::atan2(ny - cy, nx - cx) - std::atan2(y - cy, x - cx);
            if (ccw)
                while (sweep <= 0)
                    sweep += 2 * M_PI;
            else
                while (sweep >= 0)
                    sweep -= 2 * M_PI;
            const double a = std::fabs(sweep);
            // Adds the piece between chord and arc, negative when clockwise. It also holds beyond
            // a half turn: for a full circle the chord term is 0 and this gives pi r².
            part += (ccw ? 1 : -1) * r * r / 2 * (a - std::sin(a));
            // At least two steps, so even a tiny arc gets a point between its ends. The loop stops
            // short of the last step because the exact end point is added below.
            const int steps = std::max(2, int(std::ceil(a / (M_PI / 360))));
            const double a0 = std::atan2(y - cy, x - cx);
            for (int k = 1; k < steps; ++k)
                point(cx + r * std::cos(a0 + sweep * k / steps),
                      cy + r * std::sin(a0 + sweep * k / steps));
        }
        point(nx, ny);
        x = nx;
        y = ny;
    }
    // No M follows the last contour, so it is closed here; text without contours returns 0.
    if (*contours)
        close();
    return area;
}

void expect_simple_contours(const std::string& rings, int contours, double expected,
                            const std::string& path, const std::string& context) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the script opens it.
    std::ofstream(path) << rings << "\n";
    const std::string out = program_output(std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR +
                                           "/tests/export/simple_polygons.py '" + path + "'");
    ASSERT_FALSE(out.empty()) << "the shapely check printed nothing";
    const nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(int(j["rings"]), contours) << out;
    EXPECT_EQ(int(j["invalid"]), 0) << out << context;
    // Overlapping rings would make the union smaller than the sum of the areas.
    EXPECT_NEAR(double(j["union"]), double(j["sum"]), 1e-6 * expected) << out;
    EXPECT_NEAR(double(j["sum"]), expected, expected * 1e-3) << out;
}

INTERPRETED_DPF compare_interpreted_dpf(const std::string& dpf_path, const std::string& png_path,
                                        int dpi, double x0, double y0, double w, double h,
                                        const RENDERED_IMAGE& reference) {
    INTERPRETED_DPF out;
    char box_text[160];
    std::snprintf(box_text, sizeof box_text, " %d %.9g %.9g %.9g %.9g", dpi, x0, y0, w, h);
    const std::string run = "/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                            "/tests/export/dpf_interpreter.py' '" + dpf_path + "' '" + png_path +
                            "'" + box_text;
    if (std::system(run.c_str()) != 0) {
        out.why = "the interpreter failed: " + run;
        return out;
    }
    std::vector<uint8_t> gray;
    int iw = 0, ih = 0;
    if (!read_png_gray(png_path, gray, iw, ih)) {
        out.why = "the interpreter's picture cannot be read: " + png_path;
        return out;
    }
    // A pixel of difference in size is tolerated, and only the area both pictures share is
    // compared.
    if (std::abs(iw - reference.width) > 1 || std::abs(ih - reference.height) > 1) {
        out.why = "the interpreter's picture is " + std::to_string(iw) + " x " +
                  std::to_string(ih) + " pixels, gerbv's " + std::to_string(reference.width) +
                  " x " + std::to_string(reference.height);
        return out;
    }
    const int cw = std::min(iw, reference.width), ch = std::min(ih, reference.height);
    // Each picture is indexed by its own width; using the shared width would shift every row after
    // the first when the widths differ.
    const auto theirs = [&](int px, int py) {
        return bool(reference.dark[size_t(py) * reference.width + px]);
    };
    out.c = compare_dark([&](int px, int py) { return gray[size_t(py) * iw + px] < 128; }, theirs,
                         cw, ch);
    out.edge = edge_pixels(theirs, cw, ch);
    out.ok = true;
    return out;
}
