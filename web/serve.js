// SPDX-License-Identifier: MIT
// Serves the page's static files from one folder on 127.0.0.1 only, each with
// its content type (the .wasm as application/wasm, which the browser needs to
// compile it while it arrives), and prints the address. Nothing but files
// under the folder is ever given out. Port 0 takes a free one.
//
//   node web/serve.js build-web/site [PORT]
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
};

function serve(root, port, ready) {
  const top = path.resolve(root);
  const server = http.createServer((request, response) => {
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
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'}).end('not found\n');
        return;
      }
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': bytes.length,
        'Cache-Control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : bytes);
    });
  });
  server.listen(port, '127.0.0.1', () => ready(`http://127.0.0.1:${server.address().port}/`, server));
  return server;
}

module.exports = {serve};

if (require.main === module) {
  const root = process.argv[2];
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    console.error('usage: node serve.js SITE_FOLDER [PORT]   (the folder holds index.html)');
    process.exit(2);
  }
  serve(root, Number(process.argv[3] || 8437), (address) => console.log(address));
}
