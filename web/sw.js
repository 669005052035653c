// SPDX-License-Identifier: MIT
// The page's service worker: at the first visit it keeps every file the page
// needs, and from then on serves them from that store, so the page opens and
// runs with no network. scripts/web.sh writes the site's files and a digest
// of their contents into this copy; a new site is a new worker with a store
// of its own, and the old store goes when the new worker takes over.
'use strict';

const STORE = 'korap-@SITE_DIGEST@';
const FILES = [@SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(STORE).then((store) => store.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('korap-') && n !== STORE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(STORE)
    .then((store) => store.match(request, {ignoreSearch: true}))
    .then((kept) => kept || fetch(request)));
});
