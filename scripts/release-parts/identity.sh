# Sourced by scripts/release: the build's identity, read back from the built DLL, and the
# product's names, read from the exported commit's res/product.h (work/source). They are
# worked out by the build (cmake/BuildNumber.cmake, res/product.h) and nowhere else.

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

# A #define of res/product.h: the string it names.
product_define() {
  sed -n "s/^#define $1 \"\\(.*\\)\"\$/\\1/p" "$work/source/res/product.h"
}
