#pragma once
// Descriptors that an automation client passes with a request line (SCM_RIGHTS, sent with the
// line's bytes): the shared memory of RenderBitmap and CreateRaster. At most
// k_max_passed_descriptors are kept per line; more are closed at once. The member sees them in
// arrival order (CScriptServer::passed_descriptors) and they are closed when its call ends or
// the line is refused.

#include <cstddef>

inline constexpr size_t k_max_passed_descriptors = 4;

// The pid of the process at the other end of a connected Unix socket (as the kernel saw it at
// connect), or -1.
long peer_pid_of(int fd);
