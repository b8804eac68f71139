// The bars' button pictures in the running program: commands a user knows from other programs
// show the desktop theme's icon (QIcon::fromTheme with the freedesktop names) or, where the theme
// has none, a picture of our own instead of the initials tile; the buttons keep their tooltips.
#include "real_app_env.h"

#include "app/command_icons.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A theme of the test's own holding one icon: a red document-open.
class CommandIconsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        saved_paths_ = QIcon::themeSearchPaths();
        saved_theme_ = QIcon::themeName();
        const std::string root = folder.file("icons");
        const std::string dir = root + "/quillontest/16x16/actions";
        fs::create_directories(dir);
        std::ofstream(root + "/quillontest/index.theme")
            << "[Icon Theme]\nName=quillontest\nDirectories=16x16/actions\n\n"
               "[16x16/actions]\nSize=16\nType=Fixed\n";
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(QString::fromStdString(dir + "/document-open.png")));
        QIcon::setThemeSearchPaths({QString::fromStdString(root)});
        QIcon::setThemeName("quillontest");
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(saved_paths_);
        QIcon::setThemeName(saved_theme_);
        RealAppEnv::TearDown();
    }
    QToolButton* button(unsigned id) {
        return app->main_frame()->findChild<QToolButton*>(QString("control%1").arg(id));
    }
    static QImage image_of(const QIcon& icon, int size = 16) {
        return icon.pixmap(size, size).toImage();
    }

    QStringList saved_paths_;
    QString saved_theme_;
};

TEST_F(CommandIconsTest, KnownCommandsShowTheThemesIconOrOursAndKeepTheirTooltips) {
    start({});
    if (HasFatalFailure())
        return;
    // Open: the theme's red icon.
    const QImage open = image_of(command_icon(57601, "&Open...", 16));
    EXPECT_EQ(open.pixelColor(8, 8), QColor(255, 0, 0));
    // Save and the others: not in the theme, our own picture, not the initials tile.
    const unsigned known[] = {57600, 57603, 57607, 57635, 57634, 57637, 57643, 32829,
                              57642, 32863, 32892, 32893, 32811, 1336,  32901, 32894};
    for (unsigned id : known) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(has_own_command_picture(id));
        ASSERT_NE(command_theme_icon_name(id), nullptr);
        QAction* item = app->main_frame()->action(id);
        ASSERT_NE(item, nullptr);
        const QImage ours = image_of(command_icon(id, item->text(), 16));
        const QImage tile = image_of(command_icon(99999, item->text(), 16));
        EXPECT_NE(ours, tile) << "the initials tile in place of a picture";
    }
    // Two different commands draw different pictures.
    EXPECT_NE(image_of(command_icon(57603, "Save", 16)), image_of(command_icon(57600, "New", 16)));
    // A command without a known picture keeps its initials tile.
    EXPECT_FALSE(has_own_command_picture(33065));

    // On the bars: the buttons show the pictures and keep their tooltips.
    for (unsigned id : {57601u, 57603u, 57643u}) {
        SCOPED_TRACE(id);
        QToolButton* b = button(id);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->toolTip().isEmpty());
        EXPECT_EQ(b->toolTip(), app->main_frame()->action(id)->toolTip());
    }
    EXPECT_EQ(image_of(button(57601)->icon()).pixelColor(8, 8), QColor(255, 0, 0))
        << "the Open button shows the theme's icon";
    EXPECT_NE(image_of(button(57603)->icon()), image_of(command_icon(99999, "&Save", 16)))
        << "the Save button shows our picture, not the initials tile";
}

// The pictures drawn ahead for the bars that show at the start (on a thread of their own, the
// tiles' text with that thread's fonts) are those the buttons would draw themselves.
TEST_F(CommandIconsTest, PicturesDrawnAheadAreThoseTheButtonsDraw) {
    QIcon::setThemeName(QString()); // no desktop theme: our own pictures and the tiles
    const std::vector<COMMAND_PICTURES_AHEAD::COMMAND> commands = {
        {57603, "&Save"},    {32894, "Pan &Left"}, {33065, "Flash to Draw"},
        {99999, "&Open..."}, {99998, "..."},       {57603, "&Save"}};
    for (int size : {16, 24}) {
        SCOPED_TRACE(size);
        // Drawn by the buttons' own engines, before any picture is drawn ahead.
        std::vector<QImage> own;
        for (const auto& c : commands)
            own.push_back(image_of(command_icon(c.id, c.text, size), size));
        COMMAND_PICTURES_AHEAD ahead(commands, size);
        EXPECT_EQ(ahead.count(), commands.size() - 1) << "the same command drawn once";
        for (size_t i = 0; i < commands.size(); ++i) {
            SCOPED_TRACE(commands[i].id);
            const QPixmap drawn = ahead.take(commands[i].id, commands[i].text, size);
            ASSERT_FALSE(drawn.isNull());
            EXPECT_EQ(drawn.toImage(), own[i]);
            // A button asks its engine, and the engine takes the picture drawn ahead.
            EXPECT_EQ(image_of(command_icon(commands[i].id, commands[i].text, size), size), own[i]);
        }
        // Another size or text: nothing drawn ahead.
        EXPECT_TRUE(ahead.take(57603, "&Save", size + 8).isNull());
        EXPECT_TRUE(ahead.take(57603, "Save", size).isNull());
    }
}

} // namespace
