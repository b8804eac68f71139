# The view's input benchmarks drive the real main window (Qt on its offscreen platform).
target_link_libraries(bench_view_ui PRIVATE quillon_ui)
