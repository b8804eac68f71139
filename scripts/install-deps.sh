#!/usr/bin/env bash
# Installs the Debian packages that building and testing Quillon needs, only those missing.
set -euo pipefail
PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev libgl-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev libgeos-dev
    protobuf-compiler libprotobuf-dev
    nlohmann-json3-dev libpugixml-dev libboost-dev zlib1g-dev libpng-dev
    libcgal-dev libgmp-dev libmpfr-dev libpolyclipping-dev libzip-dev
    locales imagemagick librsvg2-bin gerbv libpng-dev xvfb xclip python3-shapely unzip
    libzxing-dev hershey-fonts-data libhersheyfont-dev zbar-tools zxing-cpp-tools
    desktop-file-utils xdg-utils libfile-mimeinfo-perl hp2xx
    libdxflib-dev python3-ezdxf python3-matplotlib klayout python3-gdspy python3-opencv pcb-rnd
    librecad
    libxml2-utils poppler-utils
    libarchive-dev python3-mapbox-earcut
    libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libharfbuzz-dev
)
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
