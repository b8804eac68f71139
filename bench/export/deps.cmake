# The panel benchmark runs the built program (`quillon /makebmp`) and the panel script beside it.
add_dependencies(bench_export quillon)
