/*
 * Supplies a GUI application that is made once and then reused, a layer database that is wiped and
 * refilled at each call, and a timer that runs a callable once on the monotonic clock.
 */
#pragma once
// Shared by the benchmarks of the layer windows: Qt's offscreen application, a job of 255
// loaded layers (one pad each, named, visible) and a wall-clock timer.
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "platform/HeadlessMessageSink.h"

#include <QApplication>

#include <chrono>
#include <memory>

inline QApplication& offscreen_application() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        // Qt reads the platform name while the application is constructed, so this has to come
        // first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

inline void load_255_layers() {
    static HeadlessMessageSink sink(nullptr);
    set_message_sink(&sink);
    g_verbosity = 0;
    clear_database(true, false);
    for (int l = 1; l <= 255; ++l) {
        EL_PLACE{0, l, 1}.add_region(KIND_PAD, 10);
        ELEMENT_TABLES[0].raise_highest(l);
        add_pad_item(lPOINT(1000 * l, 500 * l));
        LAYER_DESCRIPTORS[l].name.Format("layer%d.gbr", l);
        LAYER_DESCRIPTORS[l].state |= LAYER_VISIBLE;
    }
}

template <class F> double elapsed_seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
