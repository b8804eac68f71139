#pragma once
// The memory the view's first picture writes, made ready on a thread of its own while the main
// thread opens the job and draws it: the frame the layers are drawn into, the image the view shows
// them from and the window's backing store. Each page of fresh memory costs a page fault the first
// time it is written (a window-sized picture some thousand of them, the backing store's shared
// pages the dearest): here the faults are taken beside the open and the drawing instead of inside
// them and the window's first paint. User-interface thread only (the thread inside is its own).

#include "view/RgbFrame.h"

#include <QImage>

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <future>

class QWidget;

class FIRST_PICTURE_MEMORY {
public:
    // Begins with a frame and an image of width x height pixels.
    FIRST_PICTURE_MEMORY(int width, int height);
    // Waits for the thread.
    ~FIRST_PICTURE_MEMORY();
    FIRST_PICTURE_MEMORY(const FIRST_PICTURE_MEMORY&) = delete;
    FIRST_PICTURE_MEMORY& operator=(const FIRST_PICTURE_MEMORY&) = delete;

    // The frame (every pixel 0), once it is made; empty after the first call.
    RgbFrame take_frame();
    // Makes the backing store of `window` at the window's size, as its first paint would, and
    // has its pages faulted in too (once; a null window gives none). Best just before a stretch
    // of work that asks the window system nothing: the server's share of the new store is done
    // meanwhile instead of holding up the next question to it.
    void give_store(QWidget* window);
    // The image (its pixels not yet written), once its pages and the backing store's are in;
    // null after the first call.
    QImage take_image();

    struct PAGES {
        unsigned char* begin = nullptr;
        size_t size = 0;
    };

private:
    void wait();

    std::promise<RgbFrame> frame_made_;
    std::future<RgbFrame> frame_;
    std::promise<PAGES> store_given_;
    bool store_set_ = false;
    QImage image_;
    std::function<void()> work_;
    pthread_t thread_{};
    bool running_ = false;
};
