#!/usr/bin/env bash
# Installs a built tree into a temporary folder and builds its Debian package, then checks them
# as the desktop's tools do: the desktop entry (desktop-file-validate), the AppStream metainfo
# (appstreamcli validate --pedantic and appstream-util validate-strict, offline), the icons (every
# size, each the size its folder says, the 32x32 one pixel for pixel the window's icon), that the
# package holds all of it, takes its library dependencies from dpkg-shlibdeps and passes
# lintian --pedantic, and that its program is built hardened (read from its ELF headers).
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
    usr/share/metainfo/org.quillmere.quillmere.metainfo.xml
    usr/share/man/man1/quillmere.1.gz
    usr/share/doc/quillmere/copyright
    usr/share/doc/quillmere/changelog.gz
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

metainfo="$root/usr/share/metainfo/org.quillmere.quillmere.metainfo.xml"
desktop-file-validate "$root/usr/share/applications/quillmere.desktop" ||
    fail "the desktop entry does not validate"
# Not even a pedantic note.
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/metainfo.log" 2>&1 &&
    ! grep -q '^[EWIP]:' "$work/metainfo.log" ||
    { cat "$work/metainfo.log" >&2; fail "the metainfo does not validate without a note"; }
# The strict validator also asks for what the project does not have, and so leaves out: a
# licence (none has been granted), an address for updates and a homepage.
appstream-util validate-strict "$metainfo" >"$work/strict.log" 2>&1 || true
if grep '^•' "$work/strict.log" | grep -v -e '<project_license> is not present' \
    -e '<update_contact> is not present' -e '<url> is not present' >"$work/strict-faults.log"; then
    cat "$work/strict-faults.log" >&2
    fail "appstream-util validate-strict finds more than the missing licence, contact and homepage"
fi
appstreamcli validate-tree --no-net "$root" >"$work/tree.log" 2>&1 ||
    { cat "$work/tree.log" >&2; fail "the installed tree does not validate"; }

# The entry and the metainfo name each other and the icon by the installed names.
grep -qx 'Icon=quillmere' "$root/usr/share/applications/quillmere.desktop" ||
    fail "the desktop entry names another icon"
grep -qx 'Categories=Utility;FileTools;' "$root/usr/share/applications/quillmere.desktop" ||
    fail "the desktop entry is not in Utility and FileTools"
grep -q '<launchable type="desktop-id">quillmere.desktop</launchable>' \
    "$metainfo" || fail "the metainfo does not launch quillmere.desktop"
for element in summary description; do
    grep -q "<$element>" "$metainfo" ||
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

    # The package's tags, less the ones that only an address would end: the project has none,
    # so the maintainer and the changelog's signature name the developers without one.
    lintian --pedantic --display-experimental "$package" >"$work/lintian.log" 2>&1 || true
    if grep '^[EWX]:' "$work/lintian.log" | grep -v \
        -e '^E: quillmere: malformed-contact Maintainer ' \
        -e '^W: quillmere: syntax-error-in-debian-changelog .* \[usr/share/doc/quillmere/changelog.gz:[0-9]*\]$' \
        >"$work/lintian-faults.log"; then
        cat "$work/lintian-faults.log" >&2
        fail "lintian finds more than the missing address"
    fi
    version=$(dpkg-deb --field "$package" Version)
    [[ $(zcat "$root/usr/share/doc/quillmere/changelog.gz" | head -n 1) == "quillmere ($version) "* ]] ||
        fail "the changelog's last entry is not version $version"

    # Hardened as Debian builds: a position-independent executable bound at once behind a
    # read-only relocation table, with the stack protector and checked libc calls.
    unpacked="$work/unpacked"
    dpkg-deb --extract "$package" "$unpacked"
    program="$unpacked/usr/bin/quillmere"
    readelf --file-header "$program" | grep -q 'Type: *DYN' || fail "the program is no PIE"
    readelf --dynamic "$program" | grep -q 'FLAGS_1.*PIE' || fail "the program is no PIE"
    readelf --dynamic "$program" | grep -Eq '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW' ||
        fail "the program is not bound immediately (-z now)"
    readelf --program-headers "$program" | grep -q GNU_RELRO ||
        fail "the program has no read-only relocations (-z relro)"
    readelf --dyn-syms --wide "$program" | awk '{ print $8 }' >"$work/symbols"
    grep -q '^__stack_chk_fail@' "$work/symbols" || fail "the program has no stack protector"
    grep -Eq '^__[a-z0-9_]+_(chk|2)@' "$work/symbols" ||
        fail "the program calls no checked libc function (_FORTIFY_SOURCE)"
fi

if ((failures)); then
    echo "check-install: $failures failure(s)" >&2
    exit 1
fi
echo "The installed tree and the Debian package are complete and valid."
