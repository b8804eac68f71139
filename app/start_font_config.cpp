#include "app/start_font_config.h"

#include <dlfcn.h>

namespace {

using FC_INIT = int (*)();

// The font configuration library's load, when the process holds that library.
FC_INIT font_config_load() {
    return reinterpret_cast<FC_INIT>(::dlsym(RTLD_DEFAULT, "FcInit"));
}

} // namespace

START_FONT_CONFIG::~START_FONT_CONFIG() {
    join();
}

bool START_FONT_CONFIG::start() {
    if (started_)
        return running_;
    started_ = true;
    if (!font_config_load())
        return false;
    // Begun off this processor, as the start's file read is (app/start_thread.h).
    const auto body = [](void* self) -> void* {
        auto* me = static_cast<START_FONT_CONFIG*>(self);
        take_back_processors(me->placement_);
        if (const FC_INIT load = font_config_load())
            me->loaded_ = load() != 0;
        return nullptr;
    };
    running_ = start_thread_off_this_processor(worker_, body, this, placement_);
    return running_;
}

bool START_FONT_CONFIG::join() {
    if (running_) {
        pthread_join(worker_, nullptr);
        running_ = false;
    }
    return loaded_;
}
