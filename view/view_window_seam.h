#pragma once
// What the view's core asks of the widgets that show it and of the program that draws into it:
// the view window (view/ui/CTarnView) and the navigation bar (view/ui/CNavBar) fill their
// entries when they are made and empty the ones that name them when they go; the drawing of the
// layers is filled once at start (app/core_rendering_services.cpp), the layers a marker shows by
// the window layer (app/render_shell_hooks.cpp). An empty entry means no such part in this run
// (a batch run, a plain test): nothing is shown, the key does nothing, the step is skipped.
// Tests put their own pictures and data extents in place of the drawing's. User-interface
// thread only.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <functional>

class lPOLYGROUP_CHAIN;
class LAYER_CHOOSER_BASE;
class RgbFrame;

struct VIEW_WINDOW_SEAM {
    // Draws every visible layer onto the frame that g_draw_callbacks holds, at the mapping of the
    // view window; false when the drawing was abandoned. Empty: the view shows the background.
    std::function<bool(RgbFrame& frame)> draw_view;
    // The extent of the visible data of the unselected and selected tables that Show All fits
    // (empty: the element database's visible extent).
    std::function<lRECT()> data_extent;

    // The view exists; the view is being dragged (the tools' cursor waits for the drag's end).
    std::function<bool()> view_exists;
    std::function<bool()> view_dragging;
    // Repaints the view's overlays (the crosshair, the edit tracker's rubber bands), not its
    // layers.
    std::function<void()> repaint_overlays;
    // The view's cursor (a cursor resource), and the prompt text (null with a command id: that
    // command's own prompt; both 0: the idle text of the frame).
    std::function<void(int resource)> set_view_cursor;
    std::function<void(const char* text, uint32_t command)> set_idle_prompt;

    // The keys' commands to the main frame: posted (run after the key) or sent (run now).
    std::function<void(unsigned id)> post_command;
    std::function<void(unsigned id)> send_command;
    // The view's context menu at the mouse position; the main menu's Insert submenu.
    std::function<void()> context_menu;
    std::function<void()> insert_menu;
    // Keyboard focus to a control of the bars (1248 current layer, 1250 current net, 1739 zoom).
    std::function<void(int control_id)> focus_control;

    // Makes exactly these layers visible, as the layer bar does, and refreshes the windows that
    // show layers (the marker navigator shows a marker's layers; filled by the window layer).
    std::function<void(const LAYER_CHOOSER_BASE& layers)> show_layers;
    // Draws a group chain on a layer into the picture the view is composing: drawing mode 3
    // filled, 2 outlined; polarity -1 dark, -2 clear (GX_MARKER::draw_outlines).
    std::function<void(const lPOLYGROUP_CHAIN& chain, int layer, int mode, int polarity)>
        draw_group_chain;

    // The data extent tracker's 25 ms timer, which calls extent_timer_tick (view/EXTENT_TRACKER.h).
    std::function<void()> start_extent_timer;
    std::function<void()> stop_extent_timer;
    // Posts the main frame's deferred walk request (which runs run_extent_walk_steps); empty: the
    // tick runs the steps itself.
    std::function<void()> post_extent_walk;
};
extern VIEW_WINDOW_SEAM g_view_window_seam;
