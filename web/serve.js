// SPDX-License-Identifier: MIT
// Serves the page's static files from one folder on 127.0.0.1 only, each with
// its content type (the .wasm as application/wasm, which the browser needs to
// compile it while it arrives), and prints the address. Nothing but files
// under the folder is ever given out. A file with a precompressed copy beside
// it (NAME.br, NAME.gz, from web/precompress.js) goes out as that copy when
// the request accepts its encoding. Every answer carries an entity tag, so a
// browser that checks a file it holds (the service worker at its install
// does) gets "not modified" and not the file again. Port 0 takes a free one;
// a port in use is said so and the next ones are tried.
//
//   node web/serve.js build-web/site [PORT]
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];  // in the order preferred
const PORTS_TRIED = 20;

// The encodings a request accepts: names in Accept-Encoding without q=0.
function accepted(header) {
  const names = new Set();
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name || params.some((p) => /^\s*q=0(\.0*)?\s*$/.test(p))) continue;
    names.add(name);
  }
  return names;
}

function readFirst(files, done) {
  if (files.length === 0) return done(null);
  const [first, ...rest] = files;
  fs.readFile(first.file, (error, bytes) => (error ? readFirst(rest, done) : done({...first, bytes})));
}

function handler(top) {
  return (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {Allow: 'GET, HEAD'}).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch (e) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(top, path.normalize(name));
    if (!file.startsWith(top + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    const takes = accepted(request.headers['accept-encoding']);
    const choices = ENCODINGS.filter(([encoding]) => takes.has(encoding))
      .map(([encoding, suffix]) => ({file: file + suffix, encoding}));
    choices.push({file, encoding: null});
    readFirst(choices, (found) => {
      if (!found) {
        response.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'}).end('not found\n');
        return;
      }
      const tag = `"${crypto.createHash('sha256').update(found.bytes).digest('base64url').slice(0, 27)}"`;
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ETag: tag,
        Vary: 'Accept-Encoding',
      };
      if (found.encoding) headers['Content-Encoding'] = found.encoding;
      if (request.headers['if-none-match'] === tag) {
        response.writeHead(304, headers).end();
        return;
      }
      headers['Content-Length'] = found.bytes.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : found.bytes);
    });
  };
}

// ready(address, server) once listening; port 0 takes a free one, and a port
// in use is reported through busy(port) and the next one tried, up to
// PORTS_TRIED of them.
function serve(root, port, ready, busy = () => {}) {
  const server = http.createServer(handler(path.resolve(root)));
  let tries = 0;
  server.on('error', (error) => {
    if (error.code !== 'EADDRINUSE' || port === 0 || ++tries >= PORTS_TRIED) {
      console.error(`serve.js: cannot listen on 127.0.0.1:${port}: ${error.message}`);
      process.exit(1);
    }
    busy(port);
    port += 1;
    server.listen(port, '127.0.0.1');
  });
  server.on('listening', () => ready(`http://127.0.0.1:${server.address().port}/`, server));
  server.listen(port, '127.0.0.1');
  return server;
}

module.exports = {serve};

if (require.main === module) {
  const root = process.argv[2];
  const port = Number(process.argv[3] || 8437);
  if (!root || !fs.existsSync(path.join(root, 'index.html')) || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node serve.js SITE_FOLDER [PORT]   (the folder holds index.html; PORT 0 to 65535)');
    process.exit(2);
  }
  serve(root, port, (address) => {
    console.log(`${address}   (Ctrl-C stops the server)`);
  }, (taken) => {
    console.error(`serve.js: port ${taken} is in use; trying ${taken + 1} (choose one with PORT=N, 0 for any free one)`);
  });
}
