// The site's offline copy: every file of the site kept in one cache per version of the site, and
// served from it first. The build writes the version (a hash of every file of the site) and each
// file's own hash in here, so any change of any file makes a new sw.js, which the browser finds
// on a visit once its HTTP cache's copy of sw.js is stale by the host's headers (on every visit
// where they say no-cache; controls.js registers it so). The new version is fetched whole into a
// cache of its own (each file checked against its hash: a site half updated on the server is not
// taken) and starts serving only once no page of the old one is open, so a page never runs half
// old and half new; it then deletes the caches of older versions.
'use strict';

var version = 'morvanta-@SITE_VERSION@';
// Each file of the site and the SHA-256 of its bytes.
var files = @SITE_FILES@;

function hex(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function(b) {
        return (b < 16 ? '0' : '') + b.toString(16);
    }).join('');
}

// The file as this version has it: from the browser's HTTP cache only where it holds those very
// bytes (the visit that installs has just loaded most of them), else from the server past the
// HTTP cache (which may still hold an older version's copy as fresh), checked again.
function fetchChecked(name) {
    function checked(response) {
        if (!response.ok) throw new Error(name + ': ' + response.status);
        return response.clone().arrayBuffer().then(function(bytes) {
            return crypto.subtle.digest('SHA-256', bytes);
        }).then(function(digest) {
            return hex(digest) === files[name] ? response : null;
        });
    }
    return fetch(name, {cache: 'force-cache'}).then(checked).then(function(response) {
        return response || fetch(name, {cache: 'reload'}).then(checked);
    }).then(function(response) {
        if (!response) throw new Error(name + ' is not the file of ' + version);
        return response;
    });
}

self.addEventListener('install', function(event) {
    var names = Object.keys(files);
    // Every file fetched and checked before any is kept; nothing half kept where one fails (the
    // next visit tries again).
    event.waitUntil(Promise.all(names.map(fetchChecked)).then(function(responses) {
        return caches.open(version).then(function(cache) {
            return Promise.all(names.map(function(name, i) {
                return cache.put(name, responses[i]);
            }));
        }).catch(function(error) {
            return caches.delete(version).then(function() {
                throw error;
            });
        });
    }));
});

self.addEventListener('activate', function(event) {
    event.waitUntil(caches.keys().then(function(names) {
        return Promise.all(names.filter(function(name) {
            return name.indexOf('morvanta-') === 0 && name !== version;
        }).map(function(name) {
            return caches.delete(name);
        }));
    }));
});

// Cache first, from this version's cache only; the page itself for any address of the site's
// folder (its options are in the query).
self.addEventListener('fetch', function(event) {
    var request = event.request;
    if (request.method !== 'GET') return;
    var url = new URL(request.url);
    var scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
    var name = url.pathname.slice(scope.pathname.length) || 'index.html';
    if (request.mode === 'navigate' && name.slice(-1) === '/') name += 'index.html';
    if (!Object.prototype.hasOwnProperty.call(files, name)) return;
    event.respondWith(caches.open(version).then(function(cache) {
        return cache.match(name);
    }).then(function(response) {
        return response || fetch(request);
    }));
});
