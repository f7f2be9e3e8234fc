# Sourced by scripts/release: THIRD-PARTY-NOTICES.txt for what the link map shows was linked
# into the DLL statically, from the notices of the exported commit (source_tree). Needs
# linked_toolchain_files (toolchain.sh).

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
