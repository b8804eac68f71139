# The start benchmark runs the built program (`quillon`) and gerbv under a virtual X server of its
# own (Xvfb), which it watches through Xlib (benchmarks only).
find_package(X11 REQUIRED)
add_dependencies(bench_app quillon)
target_link_libraries(bench_app PRIVATE X11::X11)
