# Sourced by scripts/release: the build's identity read back from the DLL, the toolchain
# record, the third-party notices, the bill of materials and the release notes. Each
# function writes one thing; scripts/release calls them in order and dies on failure. They
# read the exported commit's files under source_tree, never the working tree's.

# ---------------------------------------------------------------- the build's identity

# Sets version, source_commit and private_build from the built DLL's version resource, where
# cmake/BuildNumber.cmake put them: the one place they are worked out.
read_build_identity() {
  local dll=$1 rc
  rc=$(i686-w64-mingw32-windres -i "$dll" -O rc | sed -n '/VERSIONINFO/,$p')
  value() { sed -n "s/^ *VALUE \"$1\", \"\\(.*\\)\"\$/\\1/p" <<<"$rc"; }
  version=$(value FileVersion)
  source_commit=$(value SourceCommit)
  private_build=$(value PrivateBuild)
  [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+(-g[0-9a-f]{12})?$ ]] ||
    die "the built DLL carries no version resource with a release's version (it says \"$version\")"
  [[ ! "$version" =~ ^[0-9]+\.[0-9]+\.0(-|$) ]] ||
    die "the build number is 0: the build could not count the commits (build/release/configure.log says why)"
  [ "$source_commit" = "$commit" ] ||
    die "the built DLL names commit \"$source_commit\", not $commit, the one exported for the build"
  if [[ "$version" == *-g* ]] && [ -z "$private_build" ]; then
    die "the built DLL's version $version names a commit but carries no PrivateBuild string"
  fi
}

# ---------------------------------------------------------------- the toolchain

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

# The archive members a link map shows were taken from ARCHIVE (a real path), space-separated,
# an import library's stubs as their count.
members_from() {
  local map=$1 archive=$2
  awk '/^Archive member included/ { inside = 1; next }
       inside && /^(Discarded input sections|Allocating common symbols|Memory Configuration)/ { exit }
       inside && /^\// { line = $0; sub(/\(.*/, "", line); m = $0; sub(/^[^(]*\(/, "", m); sub(/\).*/, "", m); print line "\t" m }' "$map" |
    while IFS=$'\t' read -r file member; do
      if [ "$(realpath "$file")" = "$archive" ]; then echo "$member"; fi
    done | sort -u | awk '
      # An import library gives one stub a function, plus a head and a tail: counted, not named.
      /(h|t|s[0-9][0-9][0-9][0-9][0-9])\.o$/ { stubs++; next }
      { names = names (names == "" ? "" : " ") $0 }
      END { if (stubs) names = names (names == "" ? "" : " ") stubs " import stubs"; print names }'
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

# ---------------------------------------------------------------- third-party notices

# Each notice file of release/notices/ starts with "Name:", "Files:" (the toolchain file
# names it covers) and "License:" (an SPDX expression) lines, then "--" and its text.
notice_field() { sed -n "s/^$2: //p;/^--$/q" "$1"; }
notice_text() { sed '1,/^--$/d' "$1"; }

# The notice file that covers a toolchain file (by its name), or nothing.
notice_for() {
  local name notice
  name=$(basename "$1")
  for notice in "$source_tree"/release/notices/*.txt; do
    case " $(notice_field "$notice" Files) " in *" $name "*) echo "$notice"; return ;; esac
  done
}

# Writes THIRD-PARTY-NOTICES.txt for what the link map shows was linked in statically, and
# sets linked_components (one "notice-file<TAB>package<TAB>version<TAB>architecture" a line)
# for the bill of materials. A toolchain file no notice covers stops the release.
write_notices() {
  local out=$1 map=$2 file notice uncovered="" notices=() entries=""
  while read -r file; do
    notice=$(notice_for "$file")
    if [ -z "$notice" ]; then
      uncovered+=" $file"
      continue
    fi
    local package members
    package=$(dpkg-query -S "$file" | head -n 1 | cut -d: -f1)
    members=$(members_from "$map" "$file")
    entries+="$notice"$'\t'"$package"$'\t'"$(basename "$file")${members:+ ($members)}"$'\n'
  done < <(linked_toolchain_files "$map")
  [ -z "$uncovered" ] ||
    die "the DLL links in$uncovered, for which release/notices/ holds no notice: add one (Name, Files, License, text)"
  linked_components=""
  {
    echo "Third-party notices for tabulor.dll"
    echo
    echo "tabulor.dll is linked statically with parts of the software below, as the linker's"
    echo "map of this build shows. Each is listed with the files it was linked from and the"
    echo "Debian package that provided them, then its notice and licence."
    for notice in $(cut -f1 <<<"$entries" | sort -u); do
      local packages
      packages=$(awk -F'\t' -v n="$notice" '$1 == n { print $2 }' <<<"$entries" | sort -u)
      echo
      echo "======================================================================"
      notice_field "$notice" Name
      echo "======================================================================"
      echo "License: $(notice_field "$notice" License)"
      for package in $packages; do
        local version arch
        version=$(dpkg-query -W -f='${Version}' "$package") arch=$(dpkg-query -W -f='${Architecture}' "$package")
        echo "Package: $package $version"
        linked_components+="$notice"$'\t'"$package"$'\t'"$version"$'\t'"$arch"$'\n'
      done
      echo "Linked from: $(awk -F'\t' -v n="$notice" '$1 == n { print $3 }' <<<"$entries" | sort | paste -sd';' | sed 's/;/; /g')"
      echo
      notice_text "$notice"
    done
  } >"$out.lf"
  sed 's/$/\r/' "$out.lf" >"$out"
  rm "$out.lf"
}

# ---------------------------------------------------------------- bill of materials

json_string() { printf '"%s"' "$(printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g')"; }
# A package URL's version: its reserved characters percent-encoded.
purl_version() { printf '%s' "$1" | sed 's/%/%25/g; s/+/%2B/g; s/:/%3A/g; s/~/%7E/g'; }

# Writes a CycloneDX 1.5 JSON bill of materials of tabulor.dll (the file as shipped, by its
# SHA-256) and what is linked into it (linked_components, from write_notices).
write_bom() {
  local out=$1 dll=$2 timestamp digest refs="" first=1
  timestamp=$(TZ=UTC date -d "@$commit_time" +%Y-%m-%dT%H:%M:%SZ)
  digest=$(sha256sum "$dll" | cut -d' ' -f1)
  {
    echo '{'
    echo '  "bomFormat": "CycloneDX",'
    echo '  "specVersion": "1.5",'
    echo '  "version": 1,'
    echo '  "metadata": {'
    echo "    \"timestamp\": \"$timestamp\","
    echo '    "component": {'
    echo '      "type": "library",'
    echo '      "bom-ref": "tabulor.dll",'
    echo "      \"supplier\": {\"name\": $(json_string "$maker")},"
    echo "      \"name\": $(json_string "$product"),"
    echo "      \"version\": $(json_string "$version"),"
    echo '      "description": "tabulor.dll, a 32-bit Windows view export filter",'
    echo "      \"hashes\": [{\"alg\": \"SHA-256\", \"content\": \"$digest\"}],"
    echo "      \"properties\": [{\"name\": \"tabulor:source-commit\", \"value\": \"$commit\"}]"
    echo '    }'
    echo '  },'
    echo '  "components": ['
    while IFS=$'\t' read -r notice package pversion arch; do
      [ -n "$notice" ] || continue
      local ref=$package
      refs+="${refs:+, }\"$ref\""
      [ $first -eq 1 ] || echo '    ,'
      first=0
      echo '    {'
      echo '      "type": "library",'
      echo "      \"bom-ref\": \"$ref\","
      echo "      \"name\": $(json_string "$(notice_field "$notice" Name)"),"
      echo "      \"version\": $(json_string "$pversion"),"
      echo "      \"licenses\": [{\"expression\": $(json_string "$(notice_field "$notice" License)")}],"
      echo "      \"purl\": \"pkg:deb/debian/$package@$(purl_version "$pversion")?arch=$arch&distro=debian-12\""
      echo '    }'
    done <<<"$linked_components"
    echo '  ],'
    echo '  "dependencies": ['
    echo "    {\"ref\": \"tabulor.dll\", \"dependsOn\": [$refs]}"
    echo '  ]'
    echo '}'
  } >"$out"
}

# ---------------------------------------------------------------- release notes

# Writes RELEASE-NOTES.txt: release/NOTES.md with its "## Unreleased" heading stamped with
# the version and the commit's date.
write_release_notes() {
  local out=$1 day
  day=$(TZ=UTC date -d "@$commit_time" +%Y-%m-%d)
  grep -q '^## Unreleased$' "$source_tree/release/NOTES.md" ||
    die "release/NOTES.md has no \"## Unreleased\" section: write what changed under that heading"
  sed "0,/^## Unreleased\$/s//## $version ($day, commit ${commit:0:12})/" "$source_tree/release/NOTES.md" | sed 's/$/\r/' >"$out"
}
