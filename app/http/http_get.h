#pragma once
// The one HTTP question of the program (an update service of the user's own, app/update_address.h)
// lives in a shared library of its own, libquillon_http.so, loaded at the first question: the
// window program's start does not load Qt's network library and the libraries it brings.

extern "C" {
// GETs `url` (redirects only to addresses as safe) within timeout_ms, waiting in a local event
// loop that takes no user input, and copies at most `capacity` bytes of the answer into `buffer`.
// Returns the number of bytes copied, or -1 when the service could not be reached or answered
// with an error.
int quillon_http_library_get(const char* url, int timeout_ms, char* buffer, int capacity);
}
