#!/usr/bin/env bash
# Installs the Debian packages that Quillon needs, only those missing.
#
#   bash scripts/install-deps.sh          # what building and running the program needs
#   bash scripts/install-deps.sh --test   # that, and what the tests, benchmarks and their
#                                         # outside oracles need on top
set -euo pipefail

# Building and running the program: the compiler and build tools (LLVM's linker among them), Qt,
# the libraries the core links (Protocol Buffers, ZXing, libzip, dxflib, CGAL, libarchive,
# pugixml, MuPDF with what its static library needs), the Hershey font data the build turns into
# stroke fonts, a font for the window, and the desktop's opener and caches for the job-file
# association.
PROGRAM_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config lld
    qt6-base-dev libgl-dev fonts-dejavu-core
    protobuf-compiler libprotobuf-dev
    nlohmann-json3-dev libpugixml-dev libboost-dev zlib1g-dev
    libcgal-dev libgmp-dev libmpfr-dev libzip-dev
    libzxing-dev hershey-fonts-data
    desktop-file-utils xdg-utils libfile-mimeinfo-perl
    libdxflib-dev
    libarchive-dev
    libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libharfbuzz-dev
    libjpeg-dev
)

# The tests and benchmarks on top: GoogleTest and Google Benchmark, the geometry oracles (GEOS,
# Clipper, Shapely, earcut), the readers and renderers that check what we write (gerbv, KLayout,
# LibreCAD, pcb-rnd, ezdxf, gdspy, hp2xx, rsvg, ImageMagick, OpenCV, poppler, xmllint, the
# barcode readers), an X server for the clipboard and window tests, and a second locale.
TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev libgeos-dev libpolyclipping-dev
    libpng-dev libhersheyfont-dev
    locales imagemagick librsvg2-bin gerbv xvfb xclip python3-shapely unzip
    zbar-tools zxing-cpp-tools hp2xx
    python3-ezdxf python3-matplotlib klayout python3-gdspy python3-opencv pcb-rnd
    librecad
    libxml2-utils poppler-utils
    python3-mapbox-earcut
)

case "${1:-}" in
    "") PACKAGES=("${PROGRAM_PACKAGES[@]}") ;;
    --test) PACKAGES=("${PROGRAM_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
