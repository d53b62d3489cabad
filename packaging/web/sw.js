// The game's offline copy. Putting the site together prepends MENDERY_VERSION (a hash of every file) and
// MENDERY_FILES (the page's files, relative to this worker). A visit keeps them all in a cache named after
// the build; from then on the page and the game come from that cache, with or without a network. A new
// build has a new worker, which fetches its own files and drops the old cache when it takes over.
const CACHE = 'mendery-' + MENDERY_VERSION;
const KEPT = new Set(MENDERY_FILES);

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(MENDERY_FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('mendery-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '') name = 'index.html';
  if (!KEPT.has(name)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(name))
    .then((kept) => kept || fetch(request)));
});
