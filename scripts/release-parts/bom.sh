# Sourced by scripts/release: the CycloneDX bill of materials of the release. Needs
# notice_field (notices.sh) and linked_components, which write_notices sets.

json_string() { printf '"%s"' "$(printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g')"; }
# A package URL's version: its reserved characters percent-encoded.
purl_version() { printf '%s' "$1" | sed 's/%/%25/g; s/+/%2B/g; s/:/%3A/g; s/~/%7E/g'; }

# Writes a CycloneDX 1.5 JSON bill of materials of tabulor.dll (the file as shipped, by its
# SHA-256), what is linked into it (linked_components, from write_notices) and the Windows
# Installer package that installs it (the package as shipped, by its SHA-256).
write_bom() {
  local out=$1 dll=$2 msi=$3 timestamp digest msi_name msi_digest refs="" first=1
  timestamp=$(TZ=UTC date -d "@$commit_time" +%Y-%m-%dT%H:%M:%SZ)
  digest=$(sha256sum "$dll" | cut -d' ' -f1)
  msi_name=$(basename "$msi")
  msi_digest=$(sha256sum "$msi" | cut -d' ' -f1)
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
    [ $first -eq 1 ] || echo '    ,'
    echo '    {'
    echo '      "type": "file",'
    echo "      \"bom-ref\": $(json_string "$msi_name"),"
    echo "      \"name\": $(json_string "$msi_name"),"
    echo "      \"version\": $(json_string "$version"),"
    echo '      "description": "the Windows Installer package that installs tabulor.dll",'
    echo "      \"hashes\": [{\"alg\": \"SHA-256\", \"content\": \"$msi_digest\"}]"
    echo '    }'
    echo '  ],'
    echo '  "dependencies": ['
    echo "    {\"ref\": \"tabulor.dll\", \"dependsOn\": [$refs]},"
    echo "    {\"ref\": $(json_string "$msi_name"), \"dependsOn\": [\"tabulor.dll\"]}"
    echo '  ]'
    echo '}'
  } >"$out"
}
