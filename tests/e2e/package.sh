#!/bin/bash
# The Debian package: made with CPack in the build folder of the programs
# given; its contents are checked with dpkg-deb. Installing it for real (and
# starting the installed game) happens only as root with
# ZAVOK_TEST_PACKAGE_INSTALL=1, as on CI.
# Usage: package.sh <zavok> [<zavok-headless>]
set -u
zavok=$(realpath "$1")
build=$(dirname "$zavok")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$build/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $build"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
(cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$work") >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -20 "$work/cpack.log"; tail -20 "$work"/_CPack_Packages/*/DEB/PreinstallOutput.log 2>/dev/null)"
deb=$(ls "$work"/zavok_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no zavok_*.deb made: $(tail -5 "$work/cpack.log")"
echo "package: $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Package)" = "zavok" ] || fail "the package is not called zavok"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libsdl2-mixer libpng; do
    grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib"
done

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for f in /usr/bin/zavok /usr/bin/zavok-fullscreen /usr/bin/zavok-headless /usr/bin/zavok-launch \
         /usr/share/applications/zavok.desktop /usr/share/metainfo/io.github.zavok.metainfo.xml; do
    grep -qx "$f" "$work/contents" || fail "$f is not in the package"
done
for s in 16 32 48 64 128 256; do
    grep -qx "/usr/share/icons/hicolor/${s}x${s}/apps/zavok.png" "$work/contents" || fail "no ${s}x${s} icon"
done
dpkg-deb -x "$deb" "$work/staged"
grep -q '^Exec=zavok-launch' "$work/staged/usr/share/applications/zavok.desktop" || fail "the desktop file does not start zavok-launch"
[ -x "$work/staged/usr/bin/zavok-launch" ] || fail "zavok-launch is not executable"
"$work/staged/usr/bin/zavok" --version | grep -qx "zavok [0-9.]*" || fail "the packaged zavok does not give its version"

# The launcher: the data folder from XDG_DATA_HOME, else ~/.local/share.
cat >"$work/staged/usr/bin/zavok" <<'SH'
#!/bin/sh
echo "$@"
SH
got=$(XDG_DATA_HOME=/x/data "$work/staged/usr/bin/zavok-launch" --scale 2)
[ "$got" = "--data-dir /x/data/zavok --scale 2" ] || fail "zavok-launch with XDG_DATA_HOME ran: $got"
got=$(env -u XDG_DATA_HOME HOME=/home/u "$work/staged/usr/bin/zavok-launch")
[ "$got" = "--data-dir /home/u/.local/share/zavok" ] || fail "zavok-launch without XDG_DATA_HOME ran: $got"
echo "contents: binaries, launcher, desktop file, icons, metainfo"

if [ "$(id -u)" -eq 0 ] && [ "${ZAVOK_TEST_PACKAGE_INSTALL:-}" = "1" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt.log" 2>&1 ||
        fail "apt-get install failed: $(tail -20 "$work/apt.log")"
    installed=$(/usr/bin/zavok --version) || fail "the installed zavok does not start"
    echo "installed: $installed"
else
    echo "not installed (needs root and ZAVOK_TEST_PACKAGE_INSTALL=1)"
fi
echo "PASS"
