# Sourced by scripts/release: the Authenticode signing of the release's files. Reads the
# options scripts/release parsed: cert, password_file, pkcs11_key, pkcs11_module,
# timestamp_url, ca_file.

# The password (or a token's PIN) and a line end, as osslsigncode and openssl read it: the
# first line of --password-file, else TABULOR_SIGN_PASSWORD, else empty. It only ever goes
# through pipes, never onto a command line or into a file of ours.
password_text() {
  if [ -n "$password_file" ]; then
    head -n 1 "$password_file" | tr -d '\r\n'
    echo
  else
    printf '%s\n' "${TABULOR_SIGN_PASSWORD:-}"
  fi
}

# The signer's certificate (PEM) in signer_pem, from the PKCS#12 file or from the
# certificate file given with a token's key. Fails when it cannot be read.
read_signer_certificate() {
  local error
  if [ -n "$pkcs11_key" ]; then
    signer_pem=$(openssl x509 -in "$cert" 2>/dev/null || openssl x509 -inform DER -in "$cert" 2>/dev/null) ||
      die "$cert is not a certificate (PEM or DER): with --pkcs11-key, --sign names the certificate of the token's key"
    return
  fi
  local legacy=()
  if ! error=$(p12_certificates 2>&1 >/dev/null); then
    # Files exported by older Windows use algorithms OpenSSL 3 keeps in its legacy provider.
    legacy=(-legacy)
    if ! p12_certificates -legacy >/dev/null 2>&1; then
      error=$(grep -m 1 -v '^[0-9A-F]*:error:' <<<"$error" || true)
      die "signing with $cert failed: it does not open as a PKCS#12 file with the password given (${error:-wrong password or not PKCS#12}); give the private key's password in --password-file FILE (its first line) or TABULOR_SIGN_PASSWORD, or no password for a file made without one"
    fi
  fi
  signer_pem=$(p12_certificates "${legacy[@]}" 2>/dev/null | openssl x509)
}
p12_certificates() { password_text | openssl pkcs12 "$@" -in "$cert" -nokeys -clcerts -passin stdin; }

# Refuses, before anything is built, a certificate Windows would not accept for the
# signature: expired, not yet valid, or not for code signing.
check_signer_certificate() {
  local subject starts ends now usages key_usage
  subject=$(openssl x509 -noout -subject -nameopt RFC2253 <<<"$signer_pem" | sed 's/^subject=//')
  starts=$(openssl x509 -noout -startdate <<<"$signer_pem" | sed 's/^notBefore=//')
  ends=$(openssl x509 -noout -enddate <<<"$signer_pem" | sed 's/^notAfter=//')
  now=$(date +%s)
  if [ "$(date -d "$starts" +%s)" -gt "$now" ]; then
    die "the certificate \"$subject\" of $cert is not valid yet: it starts on $(utc_date "$starts"). A signature made now would not verify; sign once it is valid (or set this machine's clock right)"
  fi
  if [ "$(date -d "$ends" +%s)" -le "$now" ]; then
    die "the certificate \"$subject\" of $cert expired on $(utc_date "$ends"). A signature made with it does not verify; sign with the certificate that renewed it"
  fi
  usages=$(openssl x509 -noout -ext extendedKeyUsage <<<"$signer_pem" 2>/dev/null | sed -n '2,$p' | sed 's/^ *//')
  if ! grep -q 'Code Signing' <<<"$usages"; then
    die "the certificate \"$subject\" of $cert is not for code signing (its extended key usage: ${usages:-none given}). Authenticode needs a certificate with the Code Signing usage (1.3.6.1.5.5.7.3.3); give the company's code-signing certificate"
  fi
  key_usage=$(openssl x509 -noout -ext keyUsage <<<"$signer_pem" 2>/dev/null | sed -n '2,$p' | sed 's/^ *//')
  if [ -n "$key_usage" ] && ! grep -q 'Digital Signature' <<<"$key_usage"; then
    die "the certificate \"$subject\" of $cert may not make signatures (its key usage: $key_usage). Give a code-signing certificate whose key usage has Digital Signature"
  fi
  signer_ends=$ends
}

utc_date() { TZ=UTC date -d "$1" '+%Y-%m-%d %H:%M UTC'; }

# sign_file IN OUT LOG: signs IN into OUT with the release's key, stamped at
# --timestamp's service when given.
sign_file() {
  local args=(sign -h sha256)
  if [ -n "$pkcs11_key" ]; then
    args+=(-pkcs11module "$pkcs11_module" -certs "$cert" -key "$pkcs11_key")
  else
    args+=(-pkcs12 "$cert")
  fi
  [ -z "$timestamp_url" ] || args+=(-ts "$timestamp_url")
  osslsigncode "${args[@]}" -readpass <(password_text) -in "$1" -out "$2" >"$3" 2>&1 && [ -s "$2" ]
}

# check_signed FILE LOG: the signature holds FILE's digest and, with --ca, its chain (and
# its stamp's) verifies against the company's authority; otherwise dies. Sets chain_text.
check_signed() {
  local file=$1 log=$2 current calculated args=()
  if [ -n "$ca_file" ]; then
    # A stamp comes from a public service as a rule, or from the company's own.
    cat "$ca_file" >"$work/timestamp-authorities.pem"
    [ ! -r /etc/ssl/certs/ca-certificates.crt ] || cat /etc/ssl/certs/ca-certificates.crt >>"$work/timestamp-authorities.pem"
    args=(-CAfile "$ca_file" -TSA-CAfile "$work/timestamp-authorities.pem")
  fi
  osslsigncode verify "${args[@]}" -in "$file" >"$log" 2>&1 || true
  # A PE file's digest is its "message digest", a package's its "DigitalSignature".
  current=$(sed -n 's/^Current \(message digest\|DigitalSignature\) *: *\([0-9A-F]*\).*/\2/p' "$log" | head -n 1)
  calculated=$(sed -n 's/^Calculated \(message digest\|DigitalSignature\) *: *\([0-9A-F]*\).*/\2/p' "$log" | head -n 1)
  [ -n "$current" ] && [ "$current" = "$calculated" ] ||
    { cat "$log" >&2; die "the signature of $(basename "$file") does not hold its digest (above)"; }
  if grep -q '^Signature verification: ok' "$log"; then
    if [ -n "$ca_file" ]; then
      chain_text="its certificate chain verified against $(basename "$ca_file")"
    else
      chain_text="its certificate chain verified on the build machine"
    fi
  elif [ -n "$ca_file" ]; then
    grep -E 'Error|error|verification|Subject|Issuer' "$log" | sed 's/^[[:space:]]*/    /' >&2
    die "the signature of $(basename "$file") does not verify against the authority $ca_file (above): sign with a certificate that authority issued, or give the authority that issued it (PEM, with any intermediate authorities)"
  else
    chain_text="its certificate chain is not known to the build machine's certificate authorities"
  fi
}

# The Authenticode digest (SHA-256) of a PE file, as a signature holds it: the file without
# its checksum, its certificate table entry and the signature, padded to 8 bytes. Signing
# does not change it, so a signed DLL and the unsigned rebuild of its commit share it.
authenticode_digest() {
  local file=$1 pe size table end
  pe=$(od -An -tu4 -j 60 -N 4 "$file" | tr -d ' ')
  size=$(stat -c %s "$file")
  table=$(od -An -tu4 -j $((pe + 152)) -N 4 "$file" | tr -d ' ')
  end=$size
  [ "$table" -eq 0 ] || end=$table
  {
    head -c $((pe + 88)) "$file"
    tail -c +$((pe + 93)) "$file" | head -c $((152 - 92))
    tail -c +$((pe + 161)) "$file" | head -c $((end - pe - 160))
    [ "$table" -ne 0 ] || head -c $(((8 - size % 8) % 8)) /dev/zero
  } | sha256sum | cut -d ' ' -f 1 | tr a-f A-F
}

# The lines README.txt gives under "Signature:" for a signed release, from the DLL's check.
signature_details() {
  local log=$1 stamp
  printf '  Signer             %s\n' "$signer_subject"
  printf '  SHA-1 thumbprint   %s\n' "$(thumbprint sha1)"
  printf '  SHA-256 thumbprint %s\n' "$(thumbprint sha256)"
  printf '  Certificate valid  until %s\n' "$(utc_date "$signer_ends")"
  stamp=$(sed -n 's/^[[:space:]]*Timestamp time: *//p' "$log" | head -n 1)
  if [ -n "$stamp" ]; then
    printf '  Time stamp         %s (RFC 3161): the signature stays valid after the certificate ends\n' "$(utc_date "$stamp")"
  else
    printf '  Time stamp         NONE: the signature ends with the certificate, on %s\n' "$(utc_date "$signer_ends")"
  fi
  printf '  Chain              %s\n' "$chain_text"
}

thumbprint() { openssl x509 -noout -fingerprint "-$1" <<<"$signer_pem" | sed 's/^.*=//; s/://g'; }
