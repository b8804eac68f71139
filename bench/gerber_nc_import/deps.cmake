# The import speed benchmark builds its panels with the panel script of bench/export
# (QUILLON_BENCH_DIR is bench/ itself: this file is included from there).
target_compile_definitions(bench_gerber_nc_import PRIVATE QUILLON_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
