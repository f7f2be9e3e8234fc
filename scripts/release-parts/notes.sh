# Sourced by scripts/release: the release notes, from release/NOTES.md of the exported
# commit (source_tree).

# Writes RELEASE-NOTES.txt: release/NOTES.md with its "## Unreleased" heading stamped with
# the version and the commit's date.
write_release_notes() {
  local out=$1 day
  day=$(TZ=UTC date -d "@$commit_time" +%Y-%m-%d)
  grep -q '^## Unreleased$' "$source_tree/release/NOTES.md" ||
    die "release/NOTES.md has no \"## Unreleased\" section: write what changed under that heading"
  sed "0,/^## Unreleased\$/s//## $version ($day, commit ${commit:0:12})/" "$source_tree/release/NOTES.md" | sed 's/$/\r/' >"$out"
}
