// The page's service worker: keeps every file of the page, so that after one visit the page
// loads and computes with the network off. The site's assembly (scripts/build_web.sh) fills
// in the version, a digest of every file and the list of files. A new version is a new
// cache: it is filled at the next visit, takes over, and the old one is deleted; the page
// then reloads and says so (app.js).

const kVersion = '@VERSION@';
const kCache = `corvane-calc-${kVersion}-@DIGEST@`;
const kFiles = ['./', '@FILES@'];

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
            .then((names) =>
                Promise.all(
                    names
                        .filter((name) => name.startsWith('corvane-calc-') && name !== kCache)
                        .map((name) => caches.delete(name)),
                ),
            )
            .then(() => self.clients.claim()),
    );
});

// The page's own addresses: its folder and the folder's index.html, with any query or
// fragment. Hosted at the top of a site, every other address of the site is another page.
const kPagePaths = [new URL('./', self.location).pathname, new URL('./index.html', self.location).pathname];

// The page's own files from the cache, the network only for what is not in it. A navigation
// gets the page only at the page's own addresses; every other one goes to the network, as
// if there were no service worker.
self.addEventListener('fetch', (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method !== 'GET' || url.origin !== self.location.origin) return;
    const navigation = request.mode === 'navigate';
    if (navigation && !kPagePaths.includes(url.pathname)) return;
    event.respondWith(
        caches.open(kCache).then(async (cache) => {
            const cached = navigation ? await cache.match('./') : await cache.match(request, { ignoreSearch: true });
            return cached ?? fetch(request);
        }),
    );
});
