#!/usr/bin/env bash
# Makes a signed self-update release of the Staff Host for Linux: the archive
# the host's installer reads (a ZIP holding the program as "dunvelo-staff"),
# its minisign signature and the update manifest (latest.json) naming it.
#
#   scripts/release.sh VERSION TARGET KEYFILE OUTDIR BASE_URL
#
#   VERSION   semantic version of the release, e.g. 1.2.0 (a leading "v" is dropped)
#   TARGET    the host's target key, e.g. linux-x86_64
#   KEYFILE   minisign secret key; minisign asks for its password
#   OUTDIR    folder published at BASE_URL (archive, signature, latest.json)
#   BASE_URL  https address of OUTDIR; the manifest points the host there
#
#   DV_RELEASE_PUBKEY  minisign public key of KEYFILE (default: KEYFILE with .pub for .key)
#   DV_RELEASE_BINARY  a host already built as VERSION with that key; without it the
#                      host is built here by scripts/package.sh, whose .deb is published too
#   DV_RELEASE_NOTES   release notes for the manifest
#
# The trusted comment always names the version and the target, and the
# signature is checked with minisign before anything is published; the
# manifest is written last, so clients never see one whose files are missing.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PY=/usr/bin/python3

fail() { echo "release: $*" >&2; exit 1; }

[ $# -eq 5 ] || fail "usage: scripts/release.sh VERSION TARGET KEYFILE OUTDIR BASE_URL"
VERSION=$1 TARGET=$2 KEYFILE=$3 OUTDIR=$4 BASE_URL=${5%/}
while [ "${VERSION#v}" != "$VERSION" ]; do VERSION=${VERSION#v}; done
PUBKEY=${DV_RELEASE_PUBKEY:-${KEYFILE%.key}.pub}

for tool in minisign strip "$PY"; do
  command -v "$tool" >/dev/null || fail "$tool missing; run scripts/setup.sh"
done
number='(0|[1-9][0-9]*)'
[[ $VERSION =~ ^$number\.$number\.$number(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$ ]] ||
  fail "version '$VERSION' is not a semantic version (like 1.2.0); the host compares versions as such"
# The Windows program updates through its setup program, published on its own.
[[ $TARGET =~ ^linux-[a-z0-9_]+$ ]] || fail "target '$TARGET' is not a Linux target key (like linux-x86_64)"
[[ $BASE_URL == https://?* ]] || fail "base address '$BASE_URL' must be https: the host downloads nothing else"
[ -r "$KEYFILE" ] || fail "secret key $KEYFILE cannot be read"
[ -r "$PUBKEY" ] || fail "public key $PUBKEY cannot be read (set DV_RELEASE_PUBKEY)"
PUBKEY_B64=$(base64 -w0 "$PUBKEY")

NAME=dunvelo-staff-$VERSION-$TARGET.zip
mkdir -p "$OUTDIR"
[ ! -e "$OUTDIR/$NAME" ] ||
  fail "$OUTDIR/$NAME exists: a published release is never replaced; release a new version"
STAGE=$(mktemp -d "$OUTDIR/.release.XXXXXX")
trap 'rm -rf "$STAGE"' EXIT

DEB=
BINARY=${DV_RELEASE_BINARY:-}
if [ -z "$BINARY" ]; then
  echo "== release: building the host $VERSION"
  BUILD=${DV_PACKAGE_BUILD:-$ROOT/build/package}
  DV_PACKAGE_BUILD=$BUILD "$ROOT/scripts/package.sh" -DDV_APP_VERSION="$VERSION" \
    -DDV_UPDATE_PUBLIC_KEY="$PUBKEY_B64" -DDV_UPDATE_ENDPOINT="$BASE_URL/latest.json" \
    -DDV_UPDATE_CA_FILE= >"$STAGE/package.log" || { cat "$STAGE/package.log" >&2; fail "building the host failed"; }
  BINARY=$BUILD/host/dunvelo-staff
  DEB=$(tail -n 1 "$STAGE/package.log")
fi
[ -f "$BINARY" ] || fail "host program $BINARY not found"

echo "== release: checking the program"
# A program that trusts another key, or says another version, would be
# refused or offered again by every client after the update.
"$PY" - "$BINARY" "$VERSION" "$PUBKEY_B64" "$TARGET" <<'PYEOF' || fail "$BINARY is not the host to release as $VERSION for $TARGET"
import sys
binary, version, key, target = sys.argv[1:]
data = open(binary, "rb").read()
problems = []
# ELF e_machine of each processor name a target key may carry
machines = {"x86_64": 62, "aarch64": 183, "i686": 3, "armv7": 40, "riscv64": 243}
arch = target.split("-", 1)[1]
if not data.startswith(b"\x7fELF") or len(data) < 20:
    problems.append("it is not a Linux program")
elif arch not in machines:
    problems.append(f"the processor {arch} is not known here")
elif int.from_bytes(data[18:20], "little" if data[5] == 1 else "big") != machines[arch]:
    problems.append(f"it is not a program for {arch}")
if b"\0" + version.encode() + b"\0" not in data:
    problems.append(f"it does not carry the version {version} (built with another DV_APP_VERSION?)")
if key.encode() not in data:
    problems.append("it does not trust the release's public key (built with another DV_UPDATE_PUBLIC_KEY?)")
for problem in problems:
    print(f"release: {binary}: {problem}", file=sys.stderr)
sys.exit(1 if problems else 0)
PYEOF

echo "== release: archive $NAME"
strip --strip-unneeded -o "$STAGE/dunvelo-staff" "$BINARY"
"$PY" - "$STAGE/$NAME" "$STAGE/dunvelo-staff" <<'PYEOF'
import sys, time, zipfile
archive, program = sys.argv[1], sys.argv[2]
entry = zipfile.ZipInfo("dunvelo-staff", time.gmtime()[:6])
entry.external_attr = 0o100755 << 16  # a plain executable file
entry.compress_type = zipfile.ZIP_DEFLATED
with zipfile.ZipFile(archive, "w") as z, open(program, "rb") as f:
    z.writestr(entry, f.read())
PYEOF
rm "$STAGE/dunvelo-staff"

echo "== release: signing"
COMMENT=$(printf 'timestamp:%s\tfile:%s\tversion:%s\ttarget:%s' "$(date +%s)" "$NAME" "$VERSION" "$TARGET")
minisign -S -s "$KEYFILE" -m "$STAGE/$NAME" -x "$STAGE/$NAME.minisig" -t "$COMMENT" >/dev/null ||
  fail "signing failed"
SIGNED=$(minisign -V -Q -p "$PUBKEY" -m "$STAGE/$NAME" -x "$STAGE/$NAME.minisig") ||
  fail "the signature does not verify with $PUBKEY; nothing was published"
"$PY" - "$SIGNED" "$VERSION" "$TARGET" <<'PYEOF' || fail "the signed comment is wrong; nothing was published"
import sys
parts, version, target = sys.argv[1].split("\t"), sys.argv[2], sys.argv[3]
for wanted in (f"version:{version}", f"target:{target}"):
    if wanted not in parts:
        print(f"release: the trusted comment {sys.argv[1]!r} does not hold {wanted!r}", file=sys.stderr)
        sys.exit(1)
PYEOF

echo "== release: manifest"
# Another target's entry of the same version stays; an older release's goes.
"$PY" - "$STAGE/latest.json" "$OUTDIR/latest.json" "$VERSION" "$TARGET" "$BASE_URL/$NAME" \
  "$STAGE/$NAME.minisig" "${DV_RELEASE_NOTES:-Dunvelo Staff $VERSION}" <<'PYEOF'
import base64, json, os, sys, time
out, published, version, target, url, signature_file, notes = sys.argv[1:]
platforms = {}
if os.path.exists(published):
    try:
        previous = json.load(open(published, encoding="utf-8"))
        if str(previous.get("version", "")).lstrip("v") == version:
            platforms = previous.get("platforms", {})
    except ValueError:
        pass
platforms[target] = {"url": url, "signature": base64.b64encode(open(signature_file, "rb").read()).decode()}
manifest = {"version": version, "notes": notes,
            "pub_date": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()), "platforms": platforms}
with open(out, "w", encoding="utf-8") as f:
    json.dump(manifest, f, ensure_ascii=False, indent=2)
    f.write("\n")
PYEOF

mv "$STAGE/$NAME" "$STAGE/$NAME.minisig" "$OUTDIR/"
[ -z "$DEB" ] || cp "$DEB" "$OUTDIR/"
mv "$STAGE/latest.json" "$OUTDIR/latest.json"
echo "release: $VERSION for $TARGET published in $OUTDIR:"
echo "  $OUTDIR/$NAME"
echo "  $OUTDIR/$NAME.minisig"
[ -z "$DEB" ] || echo "  $OUTDIR/$(basename "$DEB")"
echo "  $OUTDIR/latest.json (host endpoint $BASE_URL/latest.json)"
