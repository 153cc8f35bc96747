#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need (only those
# missing), then configures and builds one build tree. Quick when nothing changed.
#   scripts/setup.sh [--target name]... [build-dir] [extra cmake arguments...]
#   scripts/setup.sh --packages-only
# With --target only those targets are built, else all of them; --packages-only builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages_only=
if [[ "${1:-}" == --packages-only ]]; then
    packages_only=1
    shift
fi
targets=()
while [[ "${1:-}" == --target ]]; do
    targets+=(--target "$2")
    shift 2
done

packages=(
    g++ cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-private-dev qt6-gtk-platformtheme libicu-dev libfontconfig-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool x11-utils imagemagick openbox
    dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 dosfstools
    shared-mime-info adwaita-icon-theme hicolor-icon-theme fonts-dejavu-core xdg-utils
    trash-cli librsvg2-bin desktop-file-utils appstream appstream-util lintian dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    run_as_root=()
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "Run as root to install: ${missing[*]}" >&2; exit 1; }
        run_as_root=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${run_as_root[@]}" apt-get update -qq
    "${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[[ -z "$packages_only" ]] || exit 0

build_dir=${1:-build}
shift || true
# The project's own builds treat warnings as errors; a tree made before that setting gets it too.
if [[ ! -f "$build_dir/build.ninja" ]] || ! grep -q '^QUILLMERE_WERROR:' "$build_dir/CMakeCache.txt"; then
    cmake -S . -B "$build_dir" -G Ninja -DQUILLMERE_WERROR=ON "$@" >/dev/null
fi
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
