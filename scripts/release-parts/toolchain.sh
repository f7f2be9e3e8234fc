# Sourced by scripts/release: the toolchain the DLL was built with, from the link map and
# dpkg, recorded in TOOLCHAIN.txt and compared with an earlier build of the same name.

# The toolchain files a link map names that came from outside the build folder, one real
# path a line: the objects given whole and the archives that gave members.
linked_toolchain_files() {
  local map=$1
  {
    sed -n 's/^LOAD \(\/.*\.o\)$/\1/p' "$map"
    awk '/^Archive member included/ { inside = 1; next }
         inside && /^(Discarded input sections|Allocating common symbols|Memory Configuration)/ { exit }
         inside && /^\// { sub(/\(.*/, ""); print }' "$map"
  } | while read -r file; do realpath "$file"; done | sort -u
}

# "package:architecture version" of each Debian package that owns one of the given files.
owning_packages() {
  local file package
  for file in "$@"; do
    package=$(dpkg-query -S "$file" 2>/dev/null | head -n 1 | cut -d: -f1) ||
      die "no Debian package owns $file, which the build used: build with the packages of scripts/packages/release.txt"
    [ -n "$package" ] || die "no Debian package owns $file, which the build used"
    dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' "$package"
  done | sort -u
}

# Writes TOOLCHAIN.txt: the packages that built the DLL and the archive (compilers, binutils,
# the runtime the link map names, the build system, zip), each with its version.
write_toolchain() {
  local out=$1 map=$2 cc cxx tools=()
  cc=$(command -v i686-w64-mingw32-gcc-win32) cxx=$(command -v i686-w64-mingw32-g++-win32)
  tools=("$cc" "$cxx" "$("$cxx" -print-prog-name=cc1plus)" "$(command -v i686-w64-mingw32-ld)"
         "$(command -v i686-w64-mingw32-windres)" "$(command -v i686-w64-mingw32-objcopy)"
         "$(command -v cmake)" "$(command -v ninja)" "$(command -v zip)")
  mapfile -t -O "${#tools[@]}" tools < <(linked_toolchain_files "$map")
  local tool resolved=()
  for tool in "${tools[@]}"; do resolved+=("$(realpath "$tool")"); done
  {
    echo "The Debian packages tabulor.dll and this archive were built with, from dpkg:"
    echo "package:architecture version, one a line."
    echo
    owning_packages "${resolved[@]}"
    echo
    echo "A rebuild of the same commit gives the same bytes with these packages at these"
    echo "versions; with others it need not."
  } | sed 's/$/\r/' >"$out"
}

# The package lines of a TOOLCHAIN.txt.
toolchain_packages() { tr -d '\r' <"$1" | grep -E '^[^ ]+:[^ ]+ [^ ]+$'; }

# Tells, before a release replaces an earlier build of the same version in dist/, whether that
# build used the same toolchain: with another, its bytes are not this build's to compare.
compare_toolchain() {
  local earlier=$1 now=$2
  [ -f "$earlier" ] || return 0
  if [ "$(toolchain_packages "$earlier")" = "$(toolchain_packages "$now")" ]; then
    echo "== the earlier build of this version in dist/ used the same toolchain: the same commit gives the same bytes"
  else
    echo "== ANOTHER TOOLCHAIN: the earlier build of this version in dist/ was made with other packages, so its"
    echo "   bytes need not be this build's (< the earlier build, > this one):"
    diff <(toolchain_packages "$earlier") <(toolchain_packages "$now") | grep '^[<>]' | sed 's/^/     /' || true
  fi
}
