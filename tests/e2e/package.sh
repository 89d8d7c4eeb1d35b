#!/bin/bash
# The Debian package: made with CPack in the build folder of the programs
# given, checked by lintian (any error or warning fails; in a hardened build,
# any tag at all), by the desktop-entry and AppStream
# validators and, in the programs, by hardening-check; its contents with
# dpkg-deb. Installing it for real (and starting the installed game) happens
# only as root with ZAVOK_TEST_PACKAGE_INSTALL=1, as on CI.
# Usage: package.sh <zavok> [<zavok-headless>]
set -u
zavok=$(realpath "$1")
build=$(dirname "$zavok")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$build/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $build"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian hardening-check desktop-file-validate appstreamcli appstream-util; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
# The sanitizer builds (and Debug builds, which cannot fortify) are not
# hardened: lintian's hints about that, and hardening-check, are for the rest.
hardened=yes
grep -Eq '^(ZAVOK_SANITIZE:BOOL=ON|CMAKE_BUILD_TYPE:STRING=Debug)$' "$build/CMakeCache.txt" && hardened=no
(cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$work") >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -20 "$work/cpack.log"; tail -20 "$work"/_CPack_Packages/*/DEB/PreinstallOutput.log 2>/dev/null)"
deb=$(ls "$work"/zavok_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no zavok_*.deb made: $(tail -5 "$work/cpack.log")"
echo "package: $(basename "$deb")"

# ---- lintian, pedantic and with its hints ----
# (Not its experimental tags: they would only ask for /usr/libexec instead of
# /usr/lib/zavok, which Debian allows both.)
lintian --pedantic --display-info --tag-display-limit 0 --fail-on none \
    "$deb" >"$work/lintian" 2>"$work/lintian.err" || fail "lintian did not run: $(cat "$work/lintian.err")"
cat "$work/lintian"
grep -q '^[EW]: ' "$work/lintian" && fail "lintian finds errors or warnings"
if [ "$hardened" = yes ] && grep -q '^[A-Z]: ' "$work/lintian"; then
    fail "lintian has something to say about the package"
fi
[ -s "$work/lintian" ] && echo "lintian: no errors or warnings" || echo "lintian: nothing to say"

[ "$(dpkg-deb -f "$deb" Package)" = "zavok" ] || fail "the package is not called zavok"
[ "$(dpkg-deb -f "$deb" Section)" = "games" ] || fail "the package is not in the games section"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libsdl2-mixer libpng; do
    grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib"
done
# The score server is a package of its own: the game pulls in no database.
for lib in sqlite pqxx httplib libssl; do
    grep -q "$lib" <<<"$depends" && fail "the game's package depends on $lib"
done
scores=$(ls "$work"/zavok-scores_*.deb 2>/dev/null | head -1)
if [ -n "$scores" ]; then
    dpkg-deb -c "$scores" | grep -q '\./usr/bin/zavok-scores$' || fail "zavok-scores is not in its package"
    scores_depends=$(dpkg-deb -f "$scores" Depends)
    for lib in libsqlite3 libpqxx libcpp-httplib; do
        grep -q "$lib" <<<"$scores_depends" || fail "zavok-scores's package does not depend on $lib"
    done
    echo "zavok-scores: a package of its own ($(basename "$scores")), with the database libraries"
fi

# ---- where things go ----
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for f in /usr/games/zavok /usr/games/zavok-fullscreen \
         /usr/lib/zavok/zavok /usr/lib/zavok/zavok-fullscreen /usr/lib/zavok/zavok-headless \
         /usr/share/man/man6/zavok.6.gz /usr/share/man/man6/zavok-fullscreen.6.gz \
         /usr/share/doc/zavok/copyright /usr/share/doc/zavok/changelog.gz \
         /usr/share/applications/zavok.desktop /usr/share/metainfo/io.github.zavok.metainfo.xml; do
    grep -qx "$f" "$work/contents" || fail "$f is not in the package"
done
for s in 16 32 48 64 128 256; do
    grep -qx "/usr/share/icons/hicolor/${s}x${s}/apps/zavok.png" "$work/contents" || fail "no ${s}x${s} icon"
done
grep -q '^/usr/bin/' "$work/contents" && fail "programs in /usr/bin: $(grep '^/usr/bin/' "$work/contents")"
dpkg-deb -x "$deb" "$work/staged"
staged=$work/staged/usr
echo "contents: launchers in /usr/games, programs in /usr/lib/zavok, manual pages, copyright, changelog,"
echo "          desktop entry, icons, metainfo"

# ---- the programs: hardened, and they start ----
if [ "$hardened" = yes ]; then
    for p in zavok zavok-fullscreen zavok-headless; do
        # Control-flow protection is not asked for: Debian 12 does not build with it.
        hardening-check --nocfprotection "$staged/lib/zavok/$p" >"$work/hardening" 2>&1 || fail "$(cat "$work/hardening")"
    done
    echo "hardening-check: PIE, stack protector, fortify, RELRO and BINDNOW in all three programs"
fi
for p in zavok zavok-headless; do
    "$staged/lib/zavok/$p" --version | head -1 | grep -qx "$p [0-9.]*" || fail "the packaged $p does not give its version"
done

# ---- the licences: the code MIT, the art, music and sound CC BY 4.0, each text whole ----
copyright=$staged/share/doc/zavok/copyright
for name in Expat CC-BY-4.0 OFL-1.1 BSD-2-clause; do
    [ "$(grep -c "^License: $name\$" "$copyright")" -ge 2 ] || fail "the copyright file has no $name files or no $name text"
done
grep -A2 -x 'Files: \*' "$copyright" | grep -qx 'License: Expat' || fail "the code is not under the Expat licence"
grep -A2 -x 'Files: assets/\* assets-src/\*' "$copyright" | grep -qx 'License: CC-BY-4.0' ||
    fail "the art, music and sound are not under CC BY 4.0"
for text in ' Permission is hereby granted, free of charge' ' Creative Commons Attribution 4.0 International Public License' \
            ' Section 8 -- Interpretation.' ' Creative Commons may be contacted at creativecommons.org.'; do
    grep -qx -- "$text.*" "$copyright" || fail "the copyright file lacks '$text'"
done
grep -qi 'proprietary\|all rights reserved' "$copyright" && fail "the copyright file still reserves all rights"
grep -q '<project_license>MIT AND CC-BY-4.0 AND OFL-1.1 AND BSD-2-Clause</project_license>' \
    "$staged/share/metainfo/io.github.zavok.metainfo.xml" || fail "the metainfo does not name the licences"
echo "licences: Expat, CC-BY-4.0, OFL-1.1 and BSD-2-clause, with their texts"

# ---- the desktop entry and the AppStream data ----
desktop-file-validate "$staged/share/applications/zavok.desktop" || fail "desktop-file-validate"
appstreamcli validate --pedantic --no-net "$staged/share/metainfo/io.github.zavok.metainfo.xml" >"$work/as" 2>&1 ||
    fail "appstreamcli: $(cat "$work/as")"
appstream-util validate-relax --nonet "$staged/share/metainfo/io.github.zavok.metainfo.xml" >"$work/as" 2>&1 ||
    fail "appstream-util: $(cat "$work/as")"
grep -qx 'Exec=zavok' "$staged/share/applications/zavok.desktop" || fail "the desktop entry does not start zavok"
grep -qi 'photosensitiv' "$staged/share/metainfo/io.github.zavok.metainfo.xml" || fail "no photosensitivity warning in the metainfo"
zcat "$staged/share/man/man6/zavok.6.gz" | grep -q '^\.SH PHOTOSENSITIVITY WARNING' || fail "no warning in the manual page"

# ---- the launchers: the program of their name, in the data folder ----
for p in zavok zavok-fullscreen; do
    printf '#!/bin/sh\necho "%s $*"\n' "$p" >"$staged/lib/zavok/$p"
done
for p in zavok zavok-fullscreen; do
    got=$(XDG_DATA_HOME=/x/data "$staged/games/$p" --scale 2)
    [ "$got" = "$p --data-dir /x/data/zavok --scale 2" ] || fail "$p with XDG_DATA_HOME ran: $got"
    got=$(env -u XDG_DATA_HOME HOME=/home/u "$staged/games/$p")
    [ "$got" = "$p --data-dir /home/u/.local/share/zavok" ] || fail "$p without XDG_DATA_HOME ran: $got"
    got=$(XDG_DATA_HOME=relative HOME=/home/u "$staged/games/$p")
    [ "$got" = "$p --data-dir /home/u/.local/share/zavok" ] || fail "$p with a relative XDG_DATA_HOME ran: $got"
done
echo "launchers: each starts its own program in the data folder"

if [ "$(id -u)" -eq 0 ] && [ "${ZAVOK_TEST_PACKAGE_INSTALL:-}" = "1" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt.log" 2>&1 ||
        fail "apt-get install failed: $(tail -20 "$work/apt.log")"
    mkdir "$work/home"
    installed=$(env -u XDG_DATA_HOME HOME="$work/home" /usr/games/zavok --version | head -1) ||
        fail "the installed zavok does not start"
    [ "$installed" = "$(/usr/lib/zavok/zavok --version | head -1)" ] || fail "/usr/games/zavok gave: $installed"
    echo "installed: $installed"
    # The desktop entry's Exec found as a desktop session finds it, on a
    # player's PATH (Debian's for users: /usr/games on it).
    exec_line=$(grep -m1 '^Exec=' /usr/share/applications/zavok.desktop)
    command=${exec_line#Exec=}
    command=${command%% *}
    found=$(PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games command -v "$command") ||
        fail "the desktop entry's Exec=$command is not found"
    [ "$found" = /usr/games/zavok ] || fail "the desktop entry's Exec=$command is $found, not the launcher"
    echo "desktop entry: Exec=$command is $found"
else
    echo "not installed (needs root and ZAVOK_TEST_PACKAGE_INSTALL=1)"
fi
echo "PASS"
