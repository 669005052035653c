#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web row: builds (if needed) the program with emscripten into build-web
# (korap.js for node, and the page's korap.js and korap.wasm), puts the page
# together in build-web/site (index.html, page.js, page.css and xterm.js from
# npm, pinned by web/package-lock.json and installed with npm ci into
# build-web/npm, never into the source tree), makes the page's archive
# build-web/korap-VERSION-web.tar.gz, and serves the page on 127.0.0.1 only,
# printing its address (PORT, default 8437; 0 takes a free one). With --build it
# only builds. The archive is the same bytes for the same sources: its entries
# in name order, owned by 0:0, dated SOURCE_DATE_EPOCH (the last commit's time
# when unset), gzip without a name or a time.
#
#   bash scripts/web.sh            # build if needed, then serve
#   bash scripts/web.sh --build    # only build
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${KORAP_WEB_BUILD:-$top/build-web}
jobs=${KORAP_JOBS:-8}
buildOnly=0
case "${1:-}" in
  --build) buildOnly=1 ;;
  "") ;;
  *) echo "usage: $0 [--build]" >&2; exit 2 ;;
esac
for tool in emcmake node npm; do
  command -v "$tool" >/dev/null || {
    echo "web.sh: $tool is missing (Debian, Ubuntu: apt-get install --no-install-recommends emscripten" \
      "libfast-float-dev nodejs npm)" >&2
    exit 1
  }
done

# Debian's emcmake would make the emulator node with a flag node 20 refuses.
if [ ! -f "$out/CMakeCache.txt" ]; then
  emcmake cmake -S "$top" -B "$out" -DCMAKE_BUILD_TYPE=Release -DKORAP_TESTS=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >"$out.configure.log" 2>&1 ||
    { cat "$out.configure.log" >&2; exit 1; }
  mv "$out.configure.log" "$out/configure.log"
fi
cmake --build "$out" -j"$jobs" --target korap korap_page digits_probe >"$out/build.log" 2>&1 ||
  { cat "$out/build.log" >&2; exit 1; }

# The terminal, as the lockfile pins it; installed again only when that changes.
npmDir=$out/npm
if ! cmp -s "$top/web/package-lock.json" "$npmDir/package-lock.json" || [ ! -d "$npmDir/node_modules/@xterm/xterm" ]; then
  rm -rf "$npmDir"
  mkdir -p "$npmDir"
  cp "$top/web/package.json" "$top/web/package-lock.json" "$npmDir/"
  (cd "$npmDir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
fi
xterm=$npmDir/node_modules/@xterm/xterm
site=$out/site
cp "$top/web/index.html" "$top/web/page.js" "$top/web/page.css" "$site/"
cp "$xterm/lib/xterm.js" "$xterm/css/xterm.css" "$site/"
cp "$xterm/LICENSE" "$site/xterm.LICENSE.txt"

# The archive: the site in a folder named after the version, with the README and
# the licence.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
name=korap-$version-web
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || echo 0)}
staging=$out/staging
rm -rf "$staging"
mkdir -p "$staging/$name"
cp "$site"/index.html "$site"/page.js "$site"/page.css "$site"/korap.js "$site"/korap.wasm "$site"/xterm.js \
  "$site"/xterm.css "$site"/xterm.LICENSE.txt "$top/README.md" "$top/LICENSE" "$staging/$name/"
chmod 0755 "$staging/$name"
chmod 0644 "$staging/$name"/*
tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --format=gnu \
  -C "$staging" -cf - "$name" | gzip -n -9 >"$out/$name.tar.gz"
rm -rf "$staging"
echo "web.sh: built $site and $out/$name.tar.gz" >&2

((buildOnly)) && exit 0
exec node "$top/web/serve.js" "$site" "${PORT:-8437}"
