// The page's controls beside the picture: the opponent (two players, or the computer with its
// level and who moves first) and the pieces' shapes. They set the options the address sets
// (?computer, ?computer=first, ?level=N, ?shapes); the address follows them, so that it can be
// shared, and New game starts a new run with them from the title, without a reload. Keys typed
// into a control are the control's (page.js leaves them alone); after a choice the focus goes
// back to the page, whose keys are the game's. Also: the How to play text open where there is
// room for it, and the offline copy of the site (sw.js).
'use strict';

(function() {
    var opponent = document.getElementById('opponent');
    var level = document.getElementById('level');
    var first = document.getElementById('first');
    var shapes = document.getElementById('shapes');
    var newGame = document.getElementById('newgame');
    var form = document.getElementById('controls');

    // The address's query as the game reads it: names without a value stand alone
    // (?computer&level=4), as a person writes them.
    function query(params) {
        var parts = [];
        params.forEach(function(value, name) {
            parts.push(encodeURIComponent(name) + (value === '' ? '' : '=' + encodeURIComponent(value)));
        });
        return parts.length ? '?' + parts.join('&') : '';
    }
    // The arguments of a run, as page.js hands the address's options to the program.
    function argumentsOf(params) {
        var list = [];
        params.forEach(function(value, name) {
            list.push('--' + name + (value === '' ? '' : '=' + value));
        });
        return list;
    }

    // The controls show what the address says.
    function showAddress() {
        var params = new URLSearchParams(window.location.search);
        var computer = params.get('computer');
        opponent.value = computer === null ? 'people' : 'computer';
        first.value = computer === 'first' ? 'computer' : 'person';
        var wanted = params.get('level');
        level.value = /^[1-5]$/.test(wanted || '') ? wanted : '3';
        shapes.checked = params.has('shapes');
        level.disabled = first.disabled = computer === null;
    }

    var running = window.location.search;  // the options of the run on the canvas
    // The address made of the controls; the options it does not set (?seed, ?no-mouse) kept.
    function followControls() {
        var params = new URLSearchParams(window.location.search);
        if (opponent.value === 'computer') {
            params.set('computer', first.value === 'computer' ? 'first' : '');
            params.set('level', level.value);
        } else {
            params.delete('computer');
            params.delete('level');
        }
        if (shapes.checked) {
            if (!params.has('shapes')) params.set('shapes', '');
        } else {
            params.delete('shapes');
        }
        var search = query(params);
        history.replaceState(history.state, '', window.location.pathname + search +
                             window.location.hash);
        level.disabled = first.disabled = opponent.value !== 'computer';
        newGame.classList.toggle('changed', search !== running);
    }

    function backToTheGame() {
        var focused = document.activeElement;
        if (focused && focused !== document.body && focused.blur) focused.blur();
    }

    [opponent, level, first, shapes].forEach(function(control) {
        control.addEventListener('change', function() {
            followControls();
            backToTheGame();
        });
    });
    form.addEventListener('submit', function(event) {
        event.preventDefault();
        followControls();
        running = window.location.search;
        newGame.classList.remove('changed');
        Module.webRestart(argumentsOf(new URLSearchParams(running)));
        backToTheGame();
    });
    var panel = document.getElementById('panel');
    panel.addEventListener('keydown', function(event) {
        if (event.key === 'Escape') {
            event.preventDefault();
            backToTheGame();
        }
    });
    // Opening or closing a part of the column gives the picture another size, and the keys
    // back to the game.
    Array.prototype.forEach.call(panel.querySelectorAll('details'), function(part) {
        part.addEventListener('toggle', function() {
            window.dispatchEvent(new Event('resize'));
        });
        part.querySelector('summary').addEventListener('click', backToTheGame);
    });

    showAddress();
    // Where the column stands beside the picture, both parts are open, How to play only where
    // the page is tall enough to show it whole.
    if (window.matchMedia('(min-aspect-ratio: 3/2)').matches) {
        document.getElementById('choices').open = true;
        if (window.matchMedia('(min-height: 700px)').matches) {
            document.getElementById('howto').open = true;
        }
    }

    // The offline copy: the service worker keeps every file of the site, so that after one
    // visit the page starts without the network (only where the page is a secure context). It
    // is asked for once the first picture is shown: its fetches (the worker among them) do not
    // share the network with the first picture's files. sw.js goes through the HTTP cache as
    // every file does (updateViaCache 'all'): a host that lets browsers keep its files a while is
    // asked nothing on a visit within that while, and a new version is found on the first visit
    // after sw.js has gone stale there.
    if ('serviceWorker' in navigator && window.isSecureContext) {
        Module.afterFirstFrame(function() {
            navigator.serviceWorker.register('sw.js', {updateViaCache: 'all'}).catch(function() {});
        });
    }
})();
