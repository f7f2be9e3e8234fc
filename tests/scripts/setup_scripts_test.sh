#!/usr/bin/env bash
# Checks the scripts without building or installing anything: each answers --help with
# what it does and refuses an unknown option with status 2; the package lists parse to
# package names, the demo's list is part of the release's and that of the test's; and when
# nothing is missing, install-packages does nothing and says nothing.
set -uo pipefail
cd "$1"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for script in scripts/demo scripts/test scripts/install-packages scripts/doc-commands scripts/release scripts/release-tests \
    scripts/bench scripts/fuzz scripts/wine-tests scripts/check-format; do
  out=$("$script" --help 2>&1) || fail "$script --help exits with $?"
  [[ "$out" == [Uu]sage:* ]] || fail "$script --help does not start with Usage: $out"
  [ "$(wc -l <<<"$out")" -ge 3 ] || fail "$script --help does not say what it does: $out"
done
for script in scripts/demo scripts/test scripts/install-packages scripts/doc-commands scripts/release scripts/release-tests \
    scripts/bench scripts/fuzz scripts/wine-tests scripts/check-format; do
  "$script" --no-such-option >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "$script --no-such-option exits with $status, not 2"
done

source scripts/packages/packages.sh
demo=$(package_list demo)
test=$(package_list test)
[ -n "$demo" ] || fail "the demo's package list is empty"
while read -r package; do
  [[ "$package" =~ ^[a-z0-9][a-z0-9.+-]*(:i386)?$ ]] || fail "not a package name: \"$package\""
done <<<"$test"
release=$(package_list release)
while read -r package; do
  grep -qx "$package" <<<"$test" || fail "$package of the demo's or the release's list is not in the test's"
done <<<"$release"
while read -r package; do
  grep -qx "$package" <<<"$release" || fail "$package of the demo's list is not in the release's"
done <<<"$demo"
[ "$(sort <<<"$test" | uniq -d)" = "" ] || fail "a package is listed twice: $(sort <<<"$test" | uniq -d)"

# With everything installed (as scripts/test makes sure), nothing is done or said.
if [ -z "$(missing_packages test)" ]; then
  out=$(scripts/install-packages 2>&1) || fail "install-packages with nothing missing exits with $?"
  [ -z "$out" ] || fail "install-packages with nothing missing says: $out"
fi

[ "$failures" -eq 0 ] && echo "the set-up scripts answer as expected"
exit $((failures > 0))
