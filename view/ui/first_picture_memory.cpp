#include "view/ui/first_picture_memory.h"

#include "app/start_thread.h"

#include <QBackingStore>
#include <QPaintDevice>
#include <QWidget>

#include <unistd.h>

#include <cstdint>
#include <exception>
#include <utility>

namespace {

using PAGES = FIRST_PICTURE_MEMORY::PAGES;

// The whole pages inside the bytes.
PAGES whole_pages(uchar* bytes, size_t size) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (!bytes || page == 0)
        return {};
    const auto from = (reinterpret_cast<uintptr_t>(bytes) + page - 1) / page * page;
    const auto to = (reinterpret_cast<uintptr_t>(bytes) + size) / page * page;
    if (to <= from)
        return {};
    return {reinterpret_cast<uchar*>(from), to - from};
}

// Faults the pages in by writing a zero into each: the pages are fresh (zero) and nothing else
// reads or writes them until the thread is joined. (Asking the system to fault them in instead
// holds the process's map lock throughout, and the main thread's own maps wait for it.)
void touch(PAGES pages) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    for (size_t at = 0; at < pages.size; at += page)
        static_cast<volatile uchar*>(pages.begin)[at] = 0;
}

} // namespace

FIRST_PICTURE_MEMORY::FIRST_PICTURE_MEMORY(int width, int height)
    : frame_(frame_made_.get_future()), image_(width, height, QImage::Format_RGB32) {
    const PAGES image = whole_pages(image_.bits(), size_t(image_.sizeInBytes()));
    work_ = [this, width, height, image, store = store_given_.get_future().share()] {
        try {
            frame_made_.set_value(RgbFrame(width, height));
        } catch (...) {
            frame_made_.set_exception(std::current_exception());
        }
        touch(image);
        touch(store.get());
    };
    // Beside the user-interface thread, not taking turns with it.
    running_ = start_thread_off_this_processor(
        thread_,
        [](void* self) -> void* {
            static_cast<FIRST_PICTURE_MEMORY*>(self)->work_();
            return nullptr;
        },
        this);
    if (!running_) {
        // No thread: nothing is made ahead.
        frame_made_.set_value(RgbFrame());
        image_ = QImage();
    }
}

FIRST_PICTURE_MEMORY::~FIRST_PICTURE_MEMORY() {
    wait();
}

void FIRST_PICTURE_MEMORY::give_store(QWidget* window) {
    if (std::exchange(store_set_, true))
        return;
    PAGES store;
    if (QBackingStore* backing = running_ && window ? window->backingStore() : nullptr) {
        backing->resize(window->size());
        QPaintDevice* device = backing->paintDevice();
        if (device && device->devType() == QInternal::Image) {
            const QImage* pixels = static_cast<const QImage*>(device);
            // Fresh pages, written by the window's paints only after the thread is joined.
            store =
                whole_pages(const_cast<uchar*>(pixels->constBits()), size_t(pixels->sizeInBytes()));
        }
    }
    store_given_.set_value(store);
}

void FIRST_PICTURE_MEMORY::wait() {
    give_store(nullptr);
    if (running_)
        pthread_join(thread_, nullptr);
    running_ = false;
}

RgbFrame FIRST_PICTURE_MEMORY::take_frame() {
    if (!frame_.valid())
        return {};
    try {
        return frame_.get();
    } catch (...) {
        return {};
    }
}

QImage FIRST_PICTURE_MEMORY::take_image() {
    wait();
    return std::exchange(image_, QImage());
}
