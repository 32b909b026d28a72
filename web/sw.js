// The page's service worker: keeps every file of the page, so that after one visit the page
// loads and computes with the network off. The site's assembly (scripts/build_web.sh) fills
// in the version, a digest of every file and the list of files. A new version is a new
// cache: it is filled at the next visit, takes over, and the old one is deleted; the page
// then reloads and says so (app.js).

const kVersion = '@VERSION@';
const kCache = `corvane-calc-${kVersion}-@DIGEST@`;
const kFiles = ['./', @FILES@];

self.addEventListener('install', (event) => {
    event.waitUntil(
        caches
            .open(kCache)
            .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' }))))
            .then(() => self.skipWaiting()),
    );
});

self.addEventListener('activate', (event) => {
    event.waitUntil(
        caches
            .keys()
            .then((names) => Promise.all(names.filter((name) => name.startsWith('corvane-calc-') && name !== kCache).map((name) => caches.delete(name))))
            .then(() => self.clients.claim()),
    );
});

// The page's own files from the cache, the network only for what is not in it. A page
// address with any fragment or query is the page itself.
self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(
        caches.open(kCache).then(async (cache) => {
            const cached = request.mode === 'navigate' ? await cache.match('./') : await cache.match(request, { ignoreSearch: true });
            return cached ?? fetch(request);
        }),
    );
});
