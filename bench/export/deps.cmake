# The panel benchmark runs the built program (`quillon /makebmp`) and the panel script beside it.
add_dependencies(bench_export quillon)
target_compile_definitions(bench_export PRIVATE QUILLON_PROGRAM="$<TARGET_FILE:quillon>"
                                                QUILLON_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
