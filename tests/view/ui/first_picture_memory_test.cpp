// The first picture's memory made ready on a thread of its own: a blank frame and an image of the
// size asked, the window's backing store made at the window's size, and no wait that never ends
// when a part is never taken or the store never given.
#include "view/ui/first_picture_memory.h"

#include "platform/ui/test_application.h"

#include <QApplication>
#include <QBackingStore>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(FirstPictureMemoryTest, GivesABlankFrameAnImageOfItsSizeAndTheWindowsStore) {
    test_application();
    QWidget window;
    window.resize(120, 70);
    window.show();
    QApplication::processEvents();
    FIRST_PICTURE_MEMORY memory(51, 33);
    const RgbFrame frame = memory.take_frame();
    ASSERT_EQ(frame.width(), 51);
    ASSERT_EQ(frame.height(), 33);
    bool blank = true;
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x)
            blank = blank && frame.pixel(x, y) == 0;
    EXPECT_TRUE(blank);
    memory.give_store(&window);
    ASSERT_NE(window.backingStore(), nullptr);
    EXPECT_EQ(window.backingStore()->size(), window.size());
    const QImage image = memory.take_image();
    EXPECT_EQ(image.size(), QSize(51, 33));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_TRUE(image.isDetached());
    // Each part once.
    EXPECT_TRUE(memory.take_image().isNull());
    EXPECT_EQ(memory.take_frame().width(), 0);
}

TEST(FirstPictureMemoryTest, EndsWithPartsNeverTakenOrTheStoreNeverGiven) {
    test_application();
    { FIRST_PICTURE_MEMORY untouched(64, 48); }
    {
        FIRST_PICTURE_MEMORY frame_only(64, 48);
        EXPECT_EQ(frame_only.take_frame().width(), 64);
    }
    FIRST_PICTURE_MEMORY no_window(8, 8);
    no_window.give_store(nullptr);
    EXPECT_EQ(no_window.take_image().size(), QSize(8, 8));
}

} // namespace
