// SPDX-License-Identifier: MIT
// The page's server (web/serve.js) on the built site: each file goes out as
// its brotli or gzip copy when the request accepts that encoding (and decodes
// to the file itself), as it is otherwise; a known entity tag gets 304 with
// no body; nothing outside the folder is served; and a port in use is said
// so and the next one taken.
//
//   node serve_test.js SITE_DIR
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const {serve} = require('../../web/serve.js');

const siteDir = process.argv[2];
let failures = 0;
function fail(text) {
  console.error(`serve_test: ${text}`);
  failures += 1;
}

const listening = (root, port, busy) => new Promise((resolve) => {
  const server = serve(root, port, (address) => resolve({server, address}), busy);
});

function get(address, name, headers) {
  return new Promise((resolve, reject) => {
    http.get(new URL(name, address), {headers}, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
}

const DECODE = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, identity: (b) => b};

async function main() {
  const {server, address} = await listening(siteDir, 0);
  const cases = [
    // file, Accept-Encoding, the encoding it must come in
    ['index.html', 'gzip, deflate, br', 'br'],
    ['korap.wasm', 'gzip', 'gzip'],
    ['xterm.js', 'br;q=0, gzip', 'gzip'],
    ['page.js', '', 'identity'],
    ['sw.js', 'identity', 'identity'],
  ];
  for (const [name, accept, want] of cases) {
    const got = await get(address, name, accept ? {'Accept-Encoding': accept} : {});
    const encoding = got.headers['content-encoding'] || 'identity';
    const original = fs.readFileSync(path.join(siteDir, name));
    if (got.status !== 200 || encoding !== want) fail(`${name} for "${accept}": ${got.status}, ${encoding}, not 200, ${want}`);
    else if (!DECODE[encoding](got.body).equals(original)) fail(`${name} in ${encoding} does not decode to the file`);
    else if (got.headers.vary !== 'Accept-Encoding') fail(`${name}: no Vary: Accept-Encoding`);
    const again = await get(address, name, {'Accept-Encoding': accept, 'If-None-Match': got.headers.etag});
    if (again.status !== 304 || again.body.length !== 0) fail(`${name} with its entity tag: ${again.status}, ${again.body.length} bytes`);
  }
  for (const name of ['/../README.md', '/%2e%2e/LICENSE', '/missing.js']) {
    const got = await get(address, name, {});
    if (got.status !== 404) fail(`${name}: status ${got.status}, not 404`);
  }

  // A port in use: said so, and the next one taken.
  const port = Number(new URL(address).port);
  const said = [];
  const next = await listening(siteDir, port, (p) => said.push(p));
  const nextPort = Number(new URL(next.address).port);
  if (said[0] !== port || nextPort <= port) fail(`port ${port} in use: told ${JSON.stringify(said)}, listening on ${nextPort}`);
  next.server.close();
  server.close();
  if (failures === 0) {
    console.log(`== server: brotli, gzip or none by Accept-Encoding, each decoding to the file; 304 for a known tag; ` +
                `nothing outside the site; port ${port} in use, ${nextPort} taken`);
  }
}

main().then(() => process.exit(failures === 0 ? 0 : 1), (e) => {
  console.error(`serve_test: ${e.stack || e}`);
  process.exit(1);
});
