// SPDX-License-Identifier: MIT
// Puts a gzip and a brotli copy beside every file of the site (NAME.gz,
// NAME.br), for web/serve.js and for any static host that serves a
// precompressed file by the request's Accept-Encoding. Both at their highest
// level and the same bytes every time: node's gzip writes no name and no
// time, so the page's archive stays reproducible.
//
//   node web/precompress.js SITE_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const site = process.argv[2];
if (!site) {
  console.error('usage: node precompress.js SITE_FOLDER');
  process.exit(2);
}
for (const name of fs.readdirSync(site).sort()) {
  if (/\.(gz|br)$/.test(name)) continue;
  const file = path.join(site, name);
  if (!fs.statSync(file).isFile()) continue;
  const bytes = fs.readFileSync(file);
  fs.writeFileSync(`${file}.gz`, zlib.gzipSync(bytes, {level: 9}));
  fs.writeFileSync(`${file}.br`, zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }));
}
