#!/usr/bin/env bash
# Installs a built tree into a temporary folder and builds its Debian package, then checks them
# as the desktop's tools do: the desktop entry (desktop-file-validate), the AppStream metainfo
# (appstreamcli validate, offline), the icons (every size, each the size its folder says, the
# 32x32 one pixel for pixel the window's icon), and that the package holds all of it and takes
# its library dependencies from dpkg-shlibdeps.
#   scripts/check-install.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "check-install: $*" >&2
    failures=$((failures + 1))
}

icon_sizes=(16 22 24 32 48 64 128 256)
# What the package installs, below /.
expected=(
    usr/bin/quillmere
    usr/share/applications/quillmere.desktop
    usr/share/metainfo/org.quillmere.Quillmere.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/quillmere.svg
)
for size in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/quillmere.png")
done

root="$work/root"
DESTDIR="$root" cmake --install "$build_dir" --prefix /usr >/dev/null
for path in "${expected[@]}"; do
    [[ -f "$root/$path" ]] || fail "cmake --install did not install /$path"
done
[[ -x "$root/usr/bin/quillmere" ]] || fail "/usr/bin/quillmere is not executable"

desktop-file-validate "$root/usr/share/applications/quillmere.desktop" ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quillmere.Quillmere.metainfo.xml" \
    >"$work/metainfo.log" 2>&1 || { cat "$work/metainfo.log" >&2; fail "the metainfo does not validate"; }
appstreamcli validate-tree --no-net "$root" >"$work/tree.log" 2>&1 ||
    { cat "$work/tree.log" >&2; fail "the installed tree does not validate"; }

# The entry and the metainfo name each other and the icon by the installed names.
grep -qx 'Icon=quillmere' "$root/usr/share/applications/quillmere.desktop" ||
    fail "the desktop entry names another icon"
grep -qx 'Categories=Utility;FileTools;' "$root/usr/share/applications/quillmere.desktop" ||
    fail "the desktop entry is not in Utility and FileTools"
grep -q '<launchable type="desktop-id">quillmere.desktop</launchable>' \
    "$root/usr/share/metainfo/org.quillmere.Quillmere.metainfo.xml" ||
    fail "the metainfo does not launch quillmere.desktop"
for element in caption description; do
    grep -q "<$element>" "$root/usr/share/metainfo/org.quillmere.Quillmere.metainfo.xml" ||
        fail "the metainfo has no $element"
done

icons="$root/usr/share/icons/hicolor"
for size in "${icon_sizes[@]}"; do
    png="$icons/${size}x${size}/apps/quillmere.png"
    [[ -f "$png" ]] || continue
    actual=$(identify -format '%wx%h' "$png")
    [[ "$actual" == "${size}x${size}" ]] || fail "the ${size}x${size} icon is $actual"
done
differing=$(compare -metric AE "$icons/32x32/apps/quillmere.png" app/ApplicationIcon.xpm \
    null: 2>&1 || true)
[[ "$differing" == 0 ]] || fail "the 32x32 icon differs from the window's icon in $differing pixels"

(cd "$build_dir" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
package=$(find "$work/package" -maxdepth 1 -name 'quillmere_*.deb' | head -n 1)
if [[ -z "$package" ]]; then
    fail "cpack made no quillmere_*.deb"
else
    dpkg-deb --contents "$package" | awk '{ print $NF }' | sed 's|^\./||' >"$work/contents"
    for path in "${expected[@]}"; do
        grep -qx "$path" "$work/contents" || fail "the package does not hold /$path"
    done
    depends=$(dpkg-deb --field "$package" Depends)
    for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6; do
        [[ ", $depends," == *", $library ("* ]] ||
            fail "the package's dependencies do not name $library: $depends"
    done
fi

if ((failures)); then
    echo "check-install: $failures failure(s)" >&2
    exit 1
fi
echo "The installed tree and the Debian package are complete and valid."
