// The game kept for playing offline. write-service-worker.js fills in the
// build's name and its files. The first visit registers this worker, which
// keeps every file in a cache of the build's name; later visits run from it.
//
// A page runs wholly from one build: from this build's cache while the
// server has this build too (or does not answer: offline), else from the
// network, never from a mix. A newer build on the server is taken at the
// next visit, while its own worker fills its own cache beside the old one;
// a cache is deleted once no open page runs from it.
'use strict';
const build = '@BUILD@';
const files = @FILES@;
const pagesCache = 'lopstrike-pages';  // which build each open page runs from
const askMs = 4000;                    // how long the server may take to say its build
const youngMs = 60000;                 // a page this new may not be open yet

const scope = self.registration.scope;
const page = new URL('index.html', scope).href;
const sources = new Map();  // page id to its build's cache name, or 'network'

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(build);
    // Revalidated, so that no older copy from the browser's own cache gets in.
    await cache.addAll(files.map((name) => new Request(new URL(name, scope), { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => event.waitUntil(tidy()));

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || !url.href.startsWith(scope)) return;
  if (event.request.mode === 'navigate') {
    if (url.pathname !== new URL(scope).pathname && url.href.split('?')[0] !== page) return;
    event.respondWith(openPage(event));
  } else {
    event.respondWith(forPage(event.clientId, event.request));
  }
});

// The build the server has now, or null when it does not answer. A server
// without the worker any more has no build of ours: its page is taken.
async function serverBuild() {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), askMs);
  try {
    const response = await fetch(self.location.href, { cache: 'no-store', signal: abort.signal });
    if (response.status === 404 || response.status === 410) return 'gone';
    if (!response.ok) return null;
    const found = /^const build = '([^']*)';$/m.exec(await response.text());
    return found ? found[1] : 'other';
  } catch (error) {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

async function openPage(event) {
  const onServer = await serverBuild();
  const kept = (onServer === null || onServer === build) && (await caches.match(page, { cacheName: build }));
  const source = kept ? build : 'network';
  await remember(event.resultingClientId, source);
  event.waitUntil(tidy());
  return kept || fetch(event.request);
}

async function forPage(id, request) {
  const source = (await recall(id)) || build;
  if (source !== 'network') {
    const kept = await caches.match(request, { cacheName: source });
    if (kept) return kept;
  }
  return fetch(request);
}

const pageKey = (id) => new URL('.pages/' + encodeURIComponent(id), scope).href;

async function remember(id, source) {
  if (!id) return;
  sources.set(id, source);
  const pages = await caches.open(pagesCache);
  await pages.put(pageKey(id), new Response(JSON.stringify({ source, at: Date.now() })));
}

async function recall(id) {
  if (!id) return null;
  if (sources.has(id)) return sources.get(id);
  const kept = await caches.match(pageKey(id), { cacheName: pagesCache });
  if (!kept) return null;
  const source = (await kept.json()).source;
  sources.set(id, source);
  return source;
}

// Forgets the pages that are closed and deletes the caches no open page runs from.
async function tidy() {
  const open = new Set((await self.clients.matchAll({ includeUncontrolled: true })).map((c) => c.id));
  const used = new Set([build]);
  const pages = await caches.open(pagesCache);
  for (const key of await pages.keys()) {
    const id = decodeURIComponent(key.url.slice(pageKey('').length));
    const entry = await (await pages.match(key)).json();
    if (open.has(id) || Date.now() - entry.at < youngMs) {
      used.add(entry.source);
    } else {
      await pages.delete(key);
      sources.delete(id);
    }
  }
  for (const name of await caches.keys())
    if (name.startsWith('lopstrike-') && name !== pagesCache && !used.has(name)) await caches.delete(name);
}
