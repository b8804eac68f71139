// File > Import > Gerber Flat... (34018) of the running program: a file that draws its holes as
// dark outlines of their own comes in as polygons with holes, a plain Gerber import after it
// reads each outline as a polygon again, and the holes stay when the job is saved and opened.
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/import_dispatch.h"

#include "chosen_file_driver.h"
#include "real_app_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class GerberFlatMenu : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        start({});
    }
    // Polygons on `layer` and the holes of all of them.
    static std::pair<int, int> polygons_and_holes(int layer) {
        int polygons = 0, holes = 0;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        ++polygons;
                        for (const lPOLY* h = static_cast<POLY_ITEM*>(i)->group.holes(); h;
                             h = h->next)
                            ++holes;
                    }
        return {polygons, holes};
    }
};

TEST_F(GerberFlatMenu, InnerOutlinesBecomeHolesAndStaySoAfterSaving) {
    // A 10 mm square with two 2 mm squares inside it, every outline a region of its own.
    auto region = [](int x, int y, int side) {
        const std::string x0 = std::to_string(x), y0 = std::to_string(y);
        const std::string x1 = std::to_string(x + side), y1 = std::to_string(y + side);
        return "G36*\nX" + x0 + "Y" + y0 + "D02*\nX" + x1 + "Y" + y0 + "D01*\nX" + x1 + "Y" + y1 +
               "D01*\nX" + x0 + "Y" + y1 + "D01*\nX" + x0 + "Y" + y0 + "D01*\nG37*\n";
    };
    const std::string file = folder.file("flat.gbr");
    std::ofstream(file) << "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n"
                        << region(0, 0, 10000) << region(2000, 2000, 2000)
                        << region(6000, 6000, 2000) << "M02*\n";

    int dialogs = 0;
    run_with_chosen_file(app->main_frame(), 34018, file, &dialogs);
    EXPECT_EQ(dialogs, 1);
    // The row reads flat for its own run only: the flag is back to plain when it ends.
    EXPECT_EQ(g_import_flat, 0u);
    EXPECT_EQ(polygons_and_holes(1), std::make_pair(1, 2));

    // The plain Gerber row reads the same file outline by outline.
    run_with_chosen_file(app->main_frame(), 32869, file, &dialogs);
    EXPECT_EQ(g_import_flat, 0u);
    EXPECT_EQ(polygons_and_holes(2), std::make_pair(3, 0));

    const std::string saved = folder.file("flat.bin");
    ASSERT_TRUE(app->document()->OnSaveDocument(saved.c_str())) << g_last_error_text.GetString();
    clear_database(true, false);
    ASSERT_TRUE(app->document()->OnOpenDocument(saved.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(polygons_and_holes(1), std::make_pair(1, 2));
    EXPECT_EQ(polygons_and_holes(2), std::make_pair(3, 0));
}

} // namespace
