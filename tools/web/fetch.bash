# Fetching Debian's source packages of the libraries (sourced by deps.sh).
#
# apt-get runs with its own sources list, lists, cache and archives under the
# deps folder: the system's apt configuration and state are only read.

# source package : short name : the desktop's development package, whose
# version is fetched when it is installed (the newest otherwise).
web_sources=(zlib:zlib:zlib1g-dev libpng1.6:png:libpng-dev libogg:ogg:libogg-dev
  libvorbis:vorbis:libvorbis-dev libsdl2:sdl2:libsdl2-dev libsdl2-mixer:sdl2-mixer:libsdl2-mixer-dev)

# deb-src lines for the Debian archives the system already uses for this
# release (its main, updates and security suites), in the one-line form.
debian_source_lines() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || die "cannot tell the Debian release from /etc/os-release"
  local wanted="^${codename}(-updates|-security)?$"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [options] URI suite components...
    awk -v wanted="$wanted" '$1 == "deb" {
        opts = ""; i = 2
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts $i " "; i++ } opts = opts $i " "; i++ }
        if ($(i + 1) ~ wanted) print "deb-src " opts $i " " $(i + 1) " main" }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Stanzas of "Field: value" lines, separated by blank lines.
    awk -v wanted="$wanted" '
      function flush(   u, s, nu, ns, us, ss, opt) {
        if (types ~ /(^| )deb( |$)/ && enabled != "no") {
          opt = signed != "" ? "[signed-by=" signed "] " : ""
          nu = split(uris, us, " "); ns = split(suites, ss, " ")
          for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
            if (ss[s] ~ wanted) print "deb-src " opt us[u] " " ss[s] " main"
        }
        types = uris = suites = signed = enabled = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      { key = tolower($1); sub(/^[^:]*:[ \t]*/, "") }
      key == "types:" { types = $0 } key == "uris:" { uris = $0 } key == "suites:" { suites = $0 }
      key == "signed-by:" { signed = $0 } key == "enabled:" { enabled = tolower($0) }
      END { flush() }' "$f"
  done
}

private_apt() { private_apt_tool apt-get "$@"; }
private_apt_cache() { private_apt_tool apt-cache "$@"; }
private_apt_tool() {
  local a="$deps/apt" tool=$1
  shift
  "$tool" -o Dir::Etc::sourcelist="$a/sources.list" -o Dir::Etc::sourceparts=- \
    -o Dir::State::Lists="$a/lists" -o Dir::Cache="$a/cache" -o Dir::Cache::archives="$a/archives" "$@"
}

fetch_sources() {
  local entry name short dev all_there=1
  for entry in "${web_sources[@]}"; do
    IFS=: read -r name short dev <<<"$entry"
    [ -d "$deps/src/$short" ] || all_there=0
  done
  [ "$all_there" -eq 1 ] && return 0

  local a="$deps/apt"
  mkdir -p "$a/lists/partial" "$a/cache" "$a/archives/partial" "$deps/src/dl"
  debian_source_lines >"$a/sources.list"
  [ -s "$a/sources.list" ] || die "no Debian archive found in the system's apt sources"
  say "fetching Debian source packages from:"
  sed 's/^/  /' "$a/sources.list" >&2
  private_apt update -q
  for entry in "${web_sources[@]}"; do
    IFS=: read -r name short dev <<<"$entry"
    [ -d "$deps/src/$short" ] && continue
    fetch_one "$name" "$short" "$dev"
  done
}

# The versions to try, best first: the desktop's own, then the archive's
# from the newest down (a mirror may list a version whose files it lacks).
candidate_versions() {
  local name=$1 dev=$2
  {
    dpkg-query -W -f='${source:Version}\n' "$dev" 2>/dev/null || true
    private_apt_cache showsrc "$name" 2>/dev/null | sed -n 's/^Version: //p' | sort -r -V
  } | awk 'NF && !seen[$0]++'
}

fetch_one() {
  local name=$1 short=$2 dev=$3 version got=""
  while read -r version; do
    [ -n "$version" ] || continue
    if (cd "$deps/src/dl" && private_apt source -q --download-only "$name=$version") >&2; then
      got=$version
      break
    fi
    say "$name $version could not be fetched; trying an older one"
  done < <(candidate_versions "$name" "$dev")
  [ -n "$got" ] || die "no version of the source package $name could be fetched"
  local dsc="$deps/src/dl/${name}_${got#*:}.dsc"
  rm -rf "$deps/src/$short.tmp"
  dpkg-source -x "$dsc" "$deps/src/$short.tmp" >/dev/null
  mv "$deps/src/$short.tmp" "$deps/src/$short"
  say "$name $got in $deps/src/$short"
}
