#pragma once
// The window system's clipboard behind the element clipboard (database/element_clipboard.h):
// the block of copied elements travels as data of the type application/x-krv-cam-data2, byte
// for byte, and texts as plain text. Between two running programs this is the desktop's
// clipboard; on the offscreen platform it is private to the process. User-interface thread only,
// with a QGuiApplication.

// Fills clipboard_access() for the format `name` ("KRV_CAM_DATA2"); done once at start-up.
void register_clipboard_format(const char* name);
// Empties clipboard_access(): the clipboard is not reached any more (the application has gone).
void unregister_clipboard_format();
