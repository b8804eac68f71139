#include "app/start_font_config.h"

#include <dlfcn.h>
#include <sched.h>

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
    // As the start's file read (app/start_file_read.cpp): a new thread is queued on its maker's
    // processor, where it takes turns with the user-interface thread; it begins on another
    // processor of the process and is given them all back at once.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    const int here = sched_getcpu();
    if (here >= 0 && pthread_getaffinity_np(pthread_self(), sizeof allowed_, &allowed_) == 0 &&
        CPU_ISSET(here, &allowed_) && CPU_COUNT(&allowed_) > 1) {
        cpu_set_t elsewhere = allowed_;
        CPU_CLR(here, &elsewhere);
        kept_apart_ = pthread_attr_setaffinity_np(&attr, sizeof elsewhere, &elsewhere) == 0;
    }
    const auto body = [](void* self) -> void* {
        auto* me = static_cast<START_FONT_CONFIG*>(self);
        if (me->kept_apart_)
            pthread_setaffinity_np(pthread_self(), sizeof me->allowed_, &me->allowed_);
        if (const FC_INIT load = font_config_load())
            me->loaded_ = load() != 0;
        return nullptr;
    };
    running_ = pthread_create(&worker_, &attr, body, this) == 0;
    pthread_attr_destroy(&attr);
    return running_;
}

bool START_FONT_CONFIG::join() {
    if (running_) {
        pthread_join(worker_, nullptr);
        running_ = false;
    }
    return loaded_;
}
