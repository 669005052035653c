#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web row: builds (if needed) the program with emscripten into build-web
# (korap.js for node, and the page's korap.js and korap.wasm), puts the page
# together in build-web/site (index.html, page.js, page.css and xterm.js from
# npm, pinned by web/package-lock.json and installed with npm ci into
# build-web/npm, never into the source tree), with the service worker that
# keeps it for offline use (sw.js, given the site's files and their digest),
# a gzip and a brotli copy beside every file, makes the page's archive
# build-web/korap-VERSION-web.tar.gz, and serves the page on 127.0.0.1 only,
# compressed, printing its address (PORT, default 8437; a port in use is said
# so and the next free one taken; 0 takes any free one); Ctrl-C stops it. With
# --build it only builds. The archive is the same bytes for the same sources:
# its entries in name order, owned by 0:0, dated SOURCE_DATE_EPOCH (the last
# commit's time when unset), gzip without a name or a time.
#
#   bash scripts/web.sh            # build if needed, then serve
#   bash scripts/web.sh --build    # only build
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
out=${KORAP_WEB_BUILD:-$top/build-web}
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
rm -f "$site"/*.gz "$site"/*.br
cp "$top/web/index.html" "$top/web/page.js" "$top/web/page.css" "$top/web/cp437.js" "$top/web/result_words.js" \
  "$top/web/manifest.webmanifest" "$top/web/favicon.svg" "$site/"
cp "$xterm/lib/xterm.js" "$xterm/css/xterm.css" "$site/"
cp "$xterm/LICENSE" "$site/xterm.LICENSE.txt"
# What the page needs offline, and a digest of it, so that a new site is a
# new service worker.
offline=(index.html page.js page.css cp437.js result_words.js korap.js korap.wasm xterm.js xterm.css
  manifest.webmanifest favicon.svg)
digest=$(cd "$site" && sha256sum "${offline[@]}" | sha256sum | cut -c1-16)
files=$(printf "'./', "; printf "'%s', " "${offline[@]}")
sed -e "s/@SITE_DIGEST@/$digest/" -e "s|@SITE_FILES@|${files%, }|" "$top/web/sw.js" >"$site/sw.js"
node "$top/web/precompress.js" "$site"

# The archive: the site in a folder named after the version, with the README and
# the licence.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
name=korap-$version-web
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || echo 0)}
staging=$out/staging
rm -rf "$staging"
mkdir -p "$staging/$name"
for file in "${offline[@]}" sw.js xterm.LICENSE.txt; do
  cp "$site/$file" "$site/$file.gz" "$site/$file.br" "$staging/$name/"
done
cp "$top/README.md" "$top/LICENSE" "$staging/$name/"
chmod 0755 "$staging/$name"
chmod 0644 "$staging/$name"/*
tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --format=gnu \
  -C "$staging" -cf - "$name" | gzip -n -9 >"$out/$name.tar.gz"
rm -rf "$staging"
echo "web.sh: built $site and $out/$name.tar.gz" >&2

((buildOnly)) && exit 0
exec node "$top/web/serve.js" "$site" "${PORT:-8437}"
