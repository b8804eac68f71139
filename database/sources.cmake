# Barcode texts are encoded with zxing-cpp (Debian libzxing-dev).
find_package(ZXing REQUIRED)
list(APPEND CORE_LIBS ZXing::ZXing)
