#!/usr/bin/env bash
# Builds the Staff Host's Debian package: the console for the server origin,
# a Release build of the host with its icons, then `cpack -G DEB`. Prints the
# package's path and what it holds.
#
#   scripts/package.sh [-DDV_APP_VERSION=1.2.0 ...other CMake settings]
#
# DV_SERVER_ORIGIN (default http://127.0.0.1:8787) is the platform server the
# console and the host are built for; DV_PACKAGE_BUILD the build folder.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${DV_PACKAGE_BUILD:-$ROOT/build/package}
ORIGIN=${DV_SERVER_ORIGIN:-http://127.0.0.1:8787}

for tool in cmake ninja cpack dpkg-deb dpkg-shlibdeps rsvg-convert desktop-file-validate npx; do
  command -v "$tool" >/dev/null || { echo "package: $tool missing; run scripts/setup.sh" >&2; exit 1; }
done

echo "== package: console for $ORIGIN"
mkdir -p "$BUILD"
(cd "$ROOT" && DV_SERVER_ORIGIN=$ORIGIN npx vite build --logLevel warn --outDir "$BUILD/console-dist" --emptyOutDir)

echo "== package: Release build of the host"
# Automation stays off whatever an earlier configure left in the cache.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDV_HOST_PACKAGE=ON \
  -DDV_HOST_AUTOMATION=OFF -DDV_CONSOLE_DIST="$BUILD/console-dist" -DDV_SERVER_ORIGIN="$ORIGIN" "$@" >/dev/null
cmake --build "$BUILD" --target dunvelo-staff dunvelo-staff-icons -j "$(nproc)"
desktop-file-validate "$ROOT/host/packaging/sd.dunvelo.staff.desktop"

echo "== package: cpack"
rm -rf "$BUILD/packages"
(cd "$BUILD" && cpack -G DEB --config CPackConfig.cmake >"$BUILD/cpack.log" 2>&1) || {
  cat "$BUILD/cpack.log" >&2
  exit 1
}
DEB=$(find "$BUILD/packages" -maxdepth 1 -name 'dunvelo-staff_*.deb' -print -quit)
[ -n "$DEB" ] || { echo "package: cpack made no .deb (see $BUILD/cpack.log)" >&2; exit 1; }

dpkg-deb --info "$DEB"
dpkg-deb --contents "$DEB"
echo "$DEB"
