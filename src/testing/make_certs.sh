#!/bin/sh
# Makes the test certificates in DIR: a trusted CA (ca.pem, ca.key) with a
# server certificate it signed (server.pem, server.key), and the same server
# names signed by a second CA that no test trusts (untrusted-ca.pem,
# untrusted-server.pem, untrusted-server.key). ca.pem is written last, so its
# presence means the set is complete.
#   make_certs.sh DIR
set -eu
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
DIR=$1
mkdir -p "$DIR"
WORK=$(mktemp -d "$DIR/.certs.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

SANS="DNS:tieba.baidu.com,DNS:tiebapic.baidu.com,DNS:tieba-cai.invalid,DNS:weixin.qq.com"
SANS="$SANS,DNS:localhost,IP:127.0.0.1"

cat >"$WORK/ext.cnf" <<EOF
[req]
distinguished_name = dn
prompt = no
[dn]
CN = unused
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = $SANS
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF

key() {  # key FILE
  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null
}

# Wine's crypt32 misreads an ECDSA signature whose r or s is shorter than
# the curve's 32 bytes (about one certificate in 64), and then calls the
# chain's signature invalid. ECDSA signs with a fresh nonce, so signing again
# gives another signature; the certificates are signed until both numbers
# have their full width.
full_width() {  # full_width CERT: r and s of its signature each have 32 bytes
  openssl x509 -in "$1" -noout -text | sed -n '/Signature Value:/,$p' | tail -n +2 |
    tr -d ' \n' | awk -F: '{
      i = 3                                   # tag of the first INTEGER, after 30 len
      for (n = 0; n < 2; n++) {
        len = $(i + 1); first = $(i + 2)
        if (!(len == "21" || (len == "20" && first != "00"))) exit 1
        i += 2 + (len == "21" ? 33 : 32)      # tag of the next INTEGER
      }
    }'
}

signed() {  # signed CERT COMMAND...: runs COMMAND until CERT's signature has full width
  cert=$1; shift
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    "$@"
    full_width "$cert" && return 0
  done
  echo "no full-width signature for $cert" >&2
  return 1
}

make_set() {  # make_set PREFIX CA-NAME
  key "$WORK/$1ca.key"
  signed "$WORK/$1ca.pem" openssl req -new -x509 -config "$WORK/ext.cnf" -extensions ca \
    -key "$WORK/$1ca.key" -subj "/CN=$2" -days 3650 -sha256 -out "$WORK/$1ca.pem"
  key "$WORK/$1server.key"
  openssl req -new -config "$WORK/ext.cnf" -key "$WORK/$1server.key" \
    -subj "/CN=tieba.baidu.com" -out "$WORK/$1server.csr"
  signed "$WORK/$1server.pem" openssl x509 -req -in "$WORK/$1server.csr" -CA "$WORK/$1ca.pem" \
    -CAkey "$WORK/$1ca.key" -CAcreateserial -extfile "$WORK/ext.cnf" -extensions server \
    -days 3650 -sha256 -out "$WORK/$1server.pem" 2>/dev/null
}

make_set "" "tieba_cai test CA"
make_set "untrusted-" "tieba_cai untrusted CA"

for f in ca.key server.pem server.key untrusted-ca.pem untrusted-ca.key \
    untrusted-server.pem untrusted-server.key ca.pem; do
  mv "$WORK/$f" "$DIR/$f"
done
