# Sourced by scripts/release: the Windows Installer package of the release, built with wixl
# from release/tabulor.wxs. Reads what scripts/release set: work (the build folder, with the
# commit's source in source/), version, commit_time, maker and product.

# A GUID made from a name (the form of RFC 4122's version 5: SHA-1, the variant bits set),
# so that the same name always gives the same GUID.
guid_from() {
  local hash
  hash=$(printf '%s' "$1" | sha1sum | cut -c 1-32 | tr a-f A-F)
  printf '%s-%s-5%s-%x%s-%s\n' "${hash:0:8}" "${hash:8:4}" "${hash:13:3}" \
    $(((16#${hash:16:1} & 3) | 8)) "${hash:17:3}" "${hash:20:12}"
}

# Sets the package's created and saved times (summary fields 12 and 13, FILETIMEs) to the
# given Unix time in place: wixl writes the time of the build there.
set_package_times() {
  perl -e '
    use strict; use warnings;
    my ($file, $time) = @ARGV;
    open(my $fh, "+<:raw", $file) or die "cannot open $file: $!\n";
    local $/; my $data = <$fh>;
    # The summary information stream: a property set whose one section has this format id.
    my $fmtid = pack("H*", "e0859ff2f94f6810ab9108002b27b3d9");
    my @at; my $from = 0;
    while ((my $i = index($data, $fmtid, $from)) >= 0) { push @at, $i; $from = $i + 1; }
    die "the package holds " . scalar(@at) . " summary information streams, not one\n" unless @at == 1;
    my $stream = $at[0] - 28;
    die "no property set header before the summary information\n"
      unless $stream >= 0 && substr($data, $stream, 2) eq "\xfe\xff";
    my $section = $stream + unpack("V", substr($data, $at[0] + 16, 4));
    my $count = unpack("V", substr($data, $section + 4, 4));
    my $filetime = ($time + 11644473600) * 10000000;
    my $set = 0;
    for my $n (0 .. $count - 1) {
      my ($id, $offset) = unpack("VV", substr($data, $section + 8 + 8 * $n, 8));
      next unless $id == 12 || $id == 13;
      my $value = $section + $offset;
      die "summary field $id is not a time\n" unless unpack("V", substr($data, $value, 4)) == 64;
      substr($data, $value + 4, 8) = pack("VV", $filetime % 4294967296, int($filetime / 4294967296));
      $set++;
    }
    die "the package has no created and saved times to set\n" unless $set == 2;
    seek($fh, 0, 0); print $fh $data; close($fh) or die "cannot write $file: $!\n";
  ' "$1" "$2"
}

# build_msi DLL OUT: the package that installs DLL as tabulor.dll; the same DLL, version and
# commit give the same bytes.
build_msi() {
  local dll=$1 msi=$2 folder=$work/msi msi_version upgrade_code product_code package_code
  # Windows Installer compares the first three numbers; a build's suffix is not one of them.
  msi_version=${version%%[!0-9.]*}
  upgrade_code=$(sed -n 's/^<?define UpgradeCode = "\([0-9A-F-]*\)"?>$/\1/p' "$work/source/release/tabulor.wxs")
  [ -n "$upgrade_code" ] || die "release/tabulor.wxs defines no UpgradeCode"
  # Each version is a product of its own; each distinct file a package of its own.
  product_code=$(guid_from "$upgrade_code product $msi_version")
  package_code=$(guid_from "$upgrade_code package $msi_version $(sha256sum "$dll" | cut -d ' ' -f 1)")
  mkdir -p "$folder"
  cp "$dll" "$folder/tabulor.dll"
  # The cabinet keeps the file's time: the commit's.
  touch -d "@$commit_time" "$folder/tabulor.dll"
  (cd "$folder" && wixl -a x86 -D Product="$product" -D Maker="$maker" -D Version="$msi_version" \
      -D ProductCode="$product_code" -D Dll=tabulor.dll -o "$msi" "$work/source/release/tabulor.wxs") \
    >"$work/msi.log" 2>&1 || { cat "$work/msi.log" >&2; die "wixl could not build the package (above)"; }
  # wixl draws a random package code and stamps the time of the build: both from the commit.
  msibuild "$msi" -s "$product $msi_version" "$maker" "Intel;1033" "{$package_code}" >>"$work/msi.log" 2>&1 &&
    set_package_times "$msi" "$commit_time" 2>>"$work/msi.log" ||
    { cat "$work/msi.log" >&2; die "the package's summary could not be set from the commit (above)"; }
  msiinfo suminfo "$msi" >"$work/msi-summary.txt" 2>&1
  grep -qF "{$package_code}" "$work/msi-summary.txt" ||
    { cat "$work/msi-summary.txt" >&2; die "the package does not carry the package code it was given (above)"; }
}
