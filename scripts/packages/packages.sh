# Sourced by scripts/demo, scripts/release, scripts/test and scripts/install-packages: the package lists of
# this folder, which of them are missing, and getting them installed.

packages_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The packages of a set, one a line: "demo" (the native build), "release" (the Windows
# build and its release) or "test" (everything).
package_list() {
  local files=("$packages_dir/demo.txt")
  case "$1" in
    release) files+=("$packages_dir/release.txt") ;;
    test) files+=("$packages_dir/release.txt" "$packages_dir/test.txt") ;;
  esac
  sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "${files[@]}"
}

# The packages of the set that are not installed, space-separated ("" when none).
missing_packages() {
  local package missing=()
  while read -r package; do
    if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
      missing+=("$package")
    fi
  done < <(package_list "$1")
  # Debian's nodejs leaves npm to a package of its own; other builds of Node.js bring it.
  if [ "$1" = test ] && ! command -v npm >/dev/null 2>&1; then
    missing+=(npm)
  fi
  echo "${missing[*]}"
}

# Makes sure the set is installed before a script goes on: says nothing when it is;
# otherwise installs what is missing through scripts/install-packages, as root or with
# sudo, or stops with the one command to run.
ensure_packages() {
  local set=$1 caller=$2 missing
  missing=$(missing_packages "$set")
  if [ -z "$missing" ]; then
    return 0
  fi
  local install=(scripts/install-packages "--$set")
  echo "== $caller needs packages that are not installed: $missing"
  if [ "$(id -u)" -eq 0 ]; then
    "${install[@]}"
  elif command -v sudo >/dev/null 2>&1; then
    echo "== installing them with sudo: sudo ${install[*]}"
    sudo "${install[@]}"
  else
    echo "$caller: run this as root, then run $caller again:" >&2
    echo "    ${install[*]}" >&2
    exit 1
  fi
}
