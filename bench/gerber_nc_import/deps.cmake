# The import speed benchmark builds its panels with the panel script of bench/export (found
# through QUILLON_BENCH_DIR, support/checkout_paths.h).
