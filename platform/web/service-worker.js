// Keeps the page's files for play without a network. The build writes the
// version and the list of files (stamp_worker.cmake); the version changes
// with any of the files, so each build's files are kept together, under its
// own name, and a newly served build is a new worker that takes over from
// the old, when the page says so, and removes the old files. The score table is not here: it lives in
// the page's own storage and stays.
'use strict';

const kVersion = '@ZORPA_PAGE_VERSION@';
const kCacheName = 'zorpa-' + kVersion;
const kFiles = [
@ZORPA_PAGE_FILES@];

function urlOf(name) {
  return new URL(name, self.registration.scope).href;
}

self.addEventListener('install', (event) => {
  // Fetched past the browser's own cache, so the files kept are the ones served now.
  event.waitUntil(caches.open(kCacheName)
    .then((cache) => cache.addAll(kFiles.map((name) => new Request(urlOf(name), { cache: 'reload' })))));
});

// A page of the old build, its own files loaded, asks the new one to take
// over; it then loads itself again from the new files (page.js).
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('zorpa-') && name !== kCacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The kept files first, the network for anything else; a visit to the page's
// address is its index.html.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = event.request.mode === 'navigate' ? urlOf('index.html') : event.request.url;
  event.respondWith(caches.open(kCacheName)
    .then((cache) => cache.match(url, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
