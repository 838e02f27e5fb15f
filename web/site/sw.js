// The service worker: every file of this build in one cache, so that the game plays
// offline after the first visit and a phone can keep it on its home screen. Each build
// has its own cache (its name carries the build's fingerprint, filled in by the site
// writer); a new build's worker takes over as soon as it is installed, and the page's
// next start runs the new build. Old builds' caches are removed then.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'varnoth-' + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('varnoth-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

// This build's files from the cache (the page's parameters do not name another file);
// anything else, a script a test hands the page say, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(request)),
  );
});
