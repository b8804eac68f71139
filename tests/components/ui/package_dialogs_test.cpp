// The package browser on a small store of its own, offscreen: the list it shows (name, pins,
// used), the row preselected, the preview drawing the chosen package's pins and nothing without
// a choice, and the answer each way out gives; then Delete Unused pressed in the browser that
// PackageStore::choose_package shows, which deletes the unused packages of the job. The insert
// tool's Component dialog: what it opens with, its refusals, and the record made from its answer.
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "components/component_tools.h"
#include "components/ui/CDialogComponent.h"
#include "components/ui/CPackageBrowser.h"
#include "editing/package_commands.h"
#include "platform/ui/run_modal.h"
#include "platform/ui/test_application.h"
#include "support/components_packages.h"
#include "support/database_undo_env.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace components_test;

namespace {

// P0 to P2, two pins each, as the serialized store the browser receives.
std::string three_packages() {
    // The fixture works on the serialized form because the browser takes bytes and not a store, so
    // the packages built here never reach the job's global store.
    KRV::PackageStore store;
    // size() is read before the push, so the second argument grows with each package: P0 gets 75,
    // P1 gets 100 and P2 gets 125.
    for (const char* name : {"P0", "P1", "P2"})
        store.packages.push_back(two_pin_package(name, 50 + 25 * (store.size() + 1)));
    std::string bytes;
    // This has to be an EXPECT: an ASSERT returns without a value on failure, which does not
    // compile in a function returning a string.
    EXPECT_TRUE(store.write_proto(bytes));
    return bytes;
}

// Whether n is among the blank-separated numbers.
bool listed(const char* numbers, int n) {
    // Extraction stops at the first thing that is not a number or at the end, so an empty list
    // runs no iteration and gives false. With "0 2" and n = 1 it reads 0 and 2, then fails and
    // gives false.
    std::istringstream in(numbers);
    for (int k; in >> k;)
        if (k == n)
            return true;
    return false;
}

// Pixels of the pins' green in the browser's picture.
int pin_pixels(CPackageBrowser& browser) {
    // grab() paints the widget into a pixmap without it being shown on a screen, so the preview
    // can be examined offscreen.
    const QImage picture = browser.grab().toImage();
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The comparison adds 0 or 1 per pixel. Requiring low red and blue keeps white and
            // grey out, while the margin on green still accepts somewhat darker shades.
            n += c.green() > 100 && c.red() < 60 && c.blue() < 60;
        }
    return n;
}

// Both ends of each test clear the global package store, so packages added by one test cannot show
// up in the list or the unused set of the next.
class PackageBrowserTest : public UndoTestEnv {
protected:
    void SetUp() override {
        // Qt widgets need an application object, so it must exist before a test body constructs
        // its first dialog.
        test_application();
        UndoTestEnv::SetUp();
        KRV::g_packages.clear();
    }
    void TearDown() override {
        // The drivers set in the tests capture locals of the test body by reference. Those locals
        // are gone once the body returns, so the driver must not outlive the test.
        g_modal_driver = nullptr;
        KRV::g_packages.clear();
        UndoTestEnv::TearDown();
    }
};

TEST_F(PackageBrowserTest, ListsTheStoreAndAnswersAsTheUserLeaves) {
    enum Leave { ok, cancel, delete_unused, double_click };
    // Each row runs one browser from opening to leaving. Delete Unused is offered when at least
    // one listed package is missing from used: "0 2" leaves P1 unused, "0 1 2" leaves none, and ""
    // leaves all three. Preselecting 7 in a list of three counts as no choice, and unreadable
    // bytes give an empty list.
    const struct CASE {
        const char* bytes; // null: the three packages
        const char* used;
        int preselected;
        int pick; // the row clicked before leaving; -1 none
        Leave leave;
        int rows;
        bool delete_offered;
        const char* answer;
    } cases[] = {
        {nullptr, "0 2", 2, -1, ok, 3, true, "2"},
        {nullptr, "0 2", 2, 1, ok, 3, true, "1"},
        {nullptr, "0 2", 0, 1, double_click, 3, true, "1"},
        {nullptr, "0 2", 2, 1, cancel, 3, true, "-1"},
        {nullptr, "0 2", -1, -1, delete_unused, 3, true, "-1\tDeleteUnused"},
        {nullptr, "0 1 2", -1, -1, ok, 3, false, "-1"},
        {nullptr, "", 7, -1, ok, 3, true, "-1"},
        {"not a package store", "0", 0, -1, ok, 0, false, "-1"},
    };
    const std::string store = three_packages();
    for (const CASE& c : cases) {
        // The rows of the table share most of their values, so the trace names all four inputs
        // that tell a failing case apart.
        SCOPED_TRACE(std::string(c.used) + " pre " + std::to_string(c.preselected) + " pick " +
                     std::to_string(c.pick) + " leave " + std::to_string(c.leave));
        CPackageBrowser browser(c.bytes ? std::string(c.bytes) : store, c.preselected, c.used);
        QTableWidget* table = browser.table();
        // This is an ASSERT because item() returns null for a missing row, and the loop below
        // dereferences it.
        ASSERT_EQ(table->rowCount(), c.rows);
        for (int r = 0; r < c.rows; ++r) {
            EXPECT_EQ(table->item(r, 0)->text().toStdString(), "P" + std::to_string(r));
            EXPECT_EQ(table->item(r, 1)->text().toStdString(), "2");
            EXPECT_EQ(table->item(r, 4)->text().toStdString(), listed(c.used, r) ? "Yes" : "No");
        }
        EXPECT_EQ(browser.delete_unused_button()->isEnabled(), c.delete_offered);
        // The preselected package is the one shown, and only a shown package is drawn.
        const bool preselected = c.preselected >= 0 && c.preselected < c.rows;
        // Both -1 and 7 must leave nothing shown, and so must row 0 when the list is empty. It is
        // an ASSERT because the name is read through this pointer next.
        ASSERT_EQ(browser.shown_package() != nullptr, preselected);
        if (preselected)
            EXPECT_EQ(browser.shown_package()->name.str(), "P" + std::to_string(c.preselected));
        // Comparing two booleans checks both directions: enough green when a package is shown, and
        // next to none when nothing is.
        EXPECT_EQ(pin_pixels(browser) > 20, preselected);
        if (c.pick >= 0) {
            // Selecting a row replaces the preselected package in the preview, which the name and
            // the redrawn pins then confirm.
            table->selectRow(c.pick);
            ASSERT_NE(browser.shown_package(), nullptr);
            EXPECT_EQ(browser.shown_package()->name.str(), "P" + std::to_string(c.pick));
            EXPECT_GT(pin_pixels(browser), 20);
        }
        switch (c.leave) {
        case ok:
            browser.accept();
            break;
        case cancel:
            browser.reject();
            break;
        case delete_unused:
            browser.delete_unused_button()->click();
            break;
        case double_click:
            // The signal is emitted directly, so no mouse event or cell position is needed, and
            // the browser's own connection has to close it with the clicked row.
            emit table->cellDoubleClicked(c.pick, 0);
            break;
        }
        // Cancel answers -1 although row 1 was picked, while Delete Unused adds its command after
        // a tab behind the row number.
        EXPECT_EQ(browser.answer(), c.answer);
    }
}

// No component is placed here, so all three packages count as unused and the store must end up
// empty.
TEST_F(PackageBrowserTest, DeleteUnusedInTheBrowserDeletesTheJobsUnusedPackages) {
    for (const char* name : {"A", "B", "C"})
        add_package(two_pin_package(name, 50));
    std::vector<std::string> titles;
    // The driver receives the dialog in place of a user. An ASSERT inside it only leaves the
    // lambda, so the checks after choose_package still run.
    g_modal_driver = [&](QDialog& d) {
        titles.push_back(d.windowTitle().toStdString());
        auto* browser = dynamic_cast<CPackageBrowser*>(&d);
        ASSERT_NE(browser, nullptr);
        ASSERT_EQ(browser->table()->rowCount(), 3);
        browser->delete_unused_button()->click();
    };
    const int chosen = KRV::g_packages.choose_package(
        -1, [](const std::string& packages, int p, const std::string& used) {
            return run_package_browser(packages, p, used, nullptr);
        });
    // Comparing the whole list also proves that exactly one dialog was opened.
    EXPECT_EQ(titles, std::vector<std::string>{"Packages"});
    EXPECT_EQ(chosen, -1) << "nothing chosen";
    EXPECT_TRUE(KRV::g_packages.empty()) << "no component uses any of them";
}

TEST_F(PackageBrowserTest, ComponentDialogRefusesWhatItMustAndGivesTheRecord) {
    add_package(two_pin_package("A", 50));
    // The range limits are inclusive: -360 is accepted and -360.5 is refused. Text that is no
    // number gets a different message from a number out of range.
    const struct CASE {
        const char* designator;
        const char* rotation;
        bool mirror;
        const char* refusal; // empty: accepted
    } cases[] = {
        {"", "0", false, "Missing reference designator"},
        {"R5", "400", false, "Please enter a number between -360 and 360."},
        {"R5", "-360.5", false, "Please enter a number between -360 and 360."},
        {"R5", "ninety", false, "Please enter a number."},
        {"R5", "90", true, ""},
        {"u7", "-360", false, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.designator) + " " + c.rotation);
        std::string refusal;
        std::vector<std::string> opened_with;
        g_modal_driver = [&](QDialog& d) {
            auto* dialog = dynamic_cast<CDialogComponent*>(&d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Component");
            opened_with = {dialog->edit(CDialogComponent::k_id_designator)->text().toStdString(),
                           dialog->edit(CDialogComponent::k_id_rotation)->text().toStdString()};
            auto* mirror = static_cast<QCheckBox*>(dialog->field(CDialogComponent::k_id_mirror));
            EXPECT_FALSE(mirror->isChecked());
            dialog->edit(CDialogComponent::k_id_designator)->setText(c.designator);
            dialog->edit(CDialogComponent::k_id_rotation)->setText(c.rotation);
            mirror->setChecked(c.mirror);
            // The recorded box texts pile up over the cases, so only a growth during accept()
            // means that this case was refused.
            const size_t boxes = box_texts().size();
            dialog->accept();
            if (box_texts().size() > boxes) {
                refusal = box_texts().back();
                // A dialog's result starts as Rejected, so a refused accept() must leave it there.
                // The reject() that follows is what ends the dialog, since the refusal keeps it
                // open.
                EXPECT_EQ(dialog->result(), QDialog::Rejected) << "the dialog stays open";
                dialog->reject();
            }
        };
        // The callback hands its answer back through the reference parameters and returns false
        // when there is none, which the creation takes as a cancel.
        const auto made = KRV::create_component_interactively(
            1000, 2000, 0, [](CString& designator, double& cw, bool& mirror) {
                CDialogComponent dialog(nullptr);
                if (run_modal(dialog) != QDialog::Accepted)
                    return false;
                designator = dialog.designator;
                cw = dialog.rotation;
                mirror = dialog.mirror != 0;
                return true;
            });
        // Every case builds a new dialog, so the entries of the previous case must not reappear in
        // it.
        EXPECT_EQ(opened_with, (std::vector<std::string>{"", "0"}));
        EXPECT_EQ(refusal, c.refusal);
        if (*c.refusal) {
            // Even after a refusal there is a record to dereference, and the empty designator is
            // what marks it as no component.
            EXPECT_TRUE(made->refDesignator.IsEmpty()) << "no component after the refusal";
            continue;
        }
        EXPECT_EQ(made->refDesignator.str(), c.designator);
        // The dialog takes clockwise degrees, so the sign flips: 90 is stored as -90 and -360 as
        // 360.
        EXPECT_EQ(made->ccwDegrees, -std::stod(c.rotation)) << "stored counter-clockwise";
        EXPECT_EQ(made->mirrorX, c.mirror);
        EXPECT_EQ(made->center, (lPOINT{1000, 2000}));
    }
}

} // namespace
