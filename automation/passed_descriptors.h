#pragma once
// Descriptors that an automation client passes with a request line (SCM_RIGHTS, sent with the
// line's bytes): the shared memory of RenderBitmap and CreateRaster. At most
// k_max_passed_descriptors are kept per line; more are closed at once. The member sees them in
// arrival order (CScriptServer::passed_descriptors) and they are closed when its call ends or
// the line is refused.

#include <cstddef>
#include <string>

inline constexpr size_t k_max_passed_descriptors = 4;

// The pid of the process at the other end of a connected Unix socket (as the kernel saw it at
// connect), or -1.
long peer_pid_of(int fd);

// Sends a request line on a connected socket with the descriptor attached to its first byte (the
// client's side); false when the connection failed.
bool send_line_with_descriptor(int fd, const std::string& line, int passed);
