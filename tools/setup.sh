#!/usr/bin/env bash
# Sets the program up on a Debian 12 machine and runs it or its tests.
#
#   bash tools/setup.sh run     install what is missing, build, create
#                               build/bin/BMData/Kovanet.gdb (with demo data)
#                               when there is none, start the program
#   bash tools/setup.sh test    the same set-up, then every test
#   bash tools/setup.sh build   the set-up only
#   bash tools/setup.sh package the set-up, then the Debian package
#                               build/teknik-servis_<version>_amd64.deb
#
# Packages are installed with apt-get (through sudo when not run as root).
set -euo pipefail

mode="${1:-run}"
case "$mode" in run | test | build | package) ;; *)
    echo "kullanım: bash tools/setup.sh [run|test|build|package]" >&2
    exit 2
    ;;
esac

cd "$(dirname "$0")/.."
root_dir="$(pwd)"
build_dir="$root_dir/build"

packages=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    firebird-dev libfbclient2 firebird3.0-server firebird3.0-server-core firebird3.0-utils
    libkainjow-mustache-dev libgsf-1-dev libxcb1-dev
    xvfb xauth imagemagick poppler-utils
)
if [ "$mode" = test ] || [ "$mode" = package ]; then
    # CPack's Debian generator: dpkg-shlibdeps finds the libraries' packages.
    packages+=(dpkg-dev file)
fi
if [ "$mode" = test ]; then
    # The spreadsheet tests read the written files back with LibreOffice; the
    # package tests check the package with the Debian and desktop checkers.
    packages+=(libreoffice-calc-nogui desktop-file-utils appstream lintian)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Kurulacak paketler: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then
            sudo_cmd=(sudo)
        else
            echo "Paketleri kurmak için root olun ya da sudo kurun." >&2
            exit 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$root_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j"$(nproc)"

if [ "$mode" = package ]; then
    cd "$build_dir"
    cpack -G DEB
    deb=$(ls -t "$build_dir"/teknik-servis_*_amd64.deb | head -n 1)
    echo
    echo "Paket hazır: $deb"
    echo "Kurmak için:  sudo apt install $deb"
    exit 0
fi

db="$build_dir/bin/BMData/Kovanet.gdb"
if [ ! -f "$db" ]; then
    "$build_dir/bin/kovanet-db" demo "$db"
fi

case "$mode" in
run)
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
        exec "$build_dir/bin/TeknikServis"
    fi
    echo "Ekran bulunamadı; program sanal bir ekranda (xvfb-run) başlatılıyor."
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$build_dir/bin/TeknikServis"
    ;;
test)
    cd "$build_dir"
    exec ctest --output-on-failure -j2 --timeout 900
    ;;
build) ;;
esac
