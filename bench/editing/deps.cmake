# The barcode benchmark encodes with zxing-cpp directly (the core links it too).
target_link_libraries(bench_editing PRIVATE ZXing::ZXing)
