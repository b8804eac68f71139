#pragma once
// The rendering services of the application. /makebmp runs the unattended parameter-file render
// (export/BatchBitmap.h, called by the document) with the program's own Gerber import, which
// install_core_rendering_services installs. install_rendering_services() also fills the
// shell's job-frame entry; an entry already filled is kept. User-interface thread only.

struct ShellHooks;
class RgbFrame;

void install_rendering_services();
// The part of install_rendering_services that needs no window (app/core_rendering_services.cpp):
// the render state, the element store's view entries, the view's drawing hooks, the batch
// Gerber import, the shell's rendering entries and the export guard. The launcher's
// unattended render runs on it alone.
void install_core_rendering_services();
// The element store's view entries (DB_SERVICES::redraw_view, mark_data_changed): the document's
// redraw_view and mark_data_changed (app/document_services.h). Part of
// install_rendering_services.
void install_view_db_services();
void fill_rendering_shell_hooks(ShellHooks& hooks);
// The view's picture (the view's drawing hook): every visible layer through the layer pipeline
// onto the frame the view prepared. False only when the drawing was abandoned or failed.
bool draw_view_layers(RgbFrame& frame);
