// The page on a touch screen, and the picture's size on any screen. Loaded before page.js,
// hands it its queue of events (attach) and has it size and place the canvas (place). The canvas
// sits in the stage on whole device pixels: a whole multiple of the picture where that fills 90 %
// of the largest 4:3 box, else the largest size that fits, scaled by nearest pixels.
//
// A tap does what the game reads while the page sleeps (the device says so, webInputMode):
// a click where the screen takes clicks (its pointer shown) or while time passes, the space bar
// where it waits for a key, and where it reads a line (a name, a column typed) it brings up the
// phone's keyboard by focusing the typing element. What that keyboard types arrives as input
// events (IME commits, autocorrect, paste) and goes to the game as PC keys: the element holds
// the text typed since the line's last Enter, so a replacement becomes Backspaces and the new
// text. A row of buttons under the picture gives the keys the screens show no place to tap for.
// The root element's data-input names what a tap is now: busy, keys, clicks or line.
'use strict';

var MorvantaTouch = (function() {
    var kBusy = 0, kKeys = 1, kClicks = 2, kLine = 3;
    // A whole multiple of the picture is kept only while it fills this much of the largest
    // 4:3 box (its area); below, the largest size that fits, scaled by nearest pixels.
    var kWholeMultipleShare = 0.9;

    // The picture's size in device pixels for a box this large (device pixels): the largest
    // whole multiple of width x height where it fills the box well enough, else the largest
    // rectangle of the aspect that fits.
    function fit(boxWidth, boxHeight, width, height) {
        var fitWidth = Math.min(boxWidth, Math.floor(boxHeight * width / height));
        var fitHeight = Math.min(boxHeight, Math.round(fitWidth * height / width));
        var scale = Math.min(Math.floor(boxWidth / width), Math.floor(boxHeight / height));
        var share = width * height * scale * scale / (fitWidth * fitHeight);
        if (scale >= 1 && share >= kWholeMultipleShare) {
            return {width: width * scale, height: height * scale};
        }
        return {width: Math.max(1, fitWidth), height: Math.max(1, fitHeight)};
    }

    // The box the picture may take, in CSS pixels of the page: the stage's client box, and of
    // it only what the visual viewport shows while it is not zoomed (a phone's keyboard
    // covers the rest).
    function box(stage) {
        var rect = stage.getBoundingClientRect();
        var left = rect.left + stage.clientLeft, top = rect.top + stage.clientTop;
        var right = left + stage.clientWidth, bottom = top + stage.clientHeight;
        var view = window.visualViewport;
        if (view && Math.abs(view.scale - 1) < 0.01) {
            left = Math.max(left, view.offsetLeft);
            top = Math.max(top, view.offsetTop);
            right = Math.min(right, view.offsetLeft + view.width);
            bottom = Math.min(bottom, view.offsetTop + view.height);
        }
        return {left: left, top: top, width: Math.max(0, right - left),
                height: Math.max(0, bottom - top)};
    }

    // Sizes the canvas to `width` x `height` (the picture at 4:3) fitted in the stage, on whole
    // device pixels, centred in the box the stage shows.
    function place(canvas, stage, width, height) {
        var ratio = window.devicePixelRatio || 1;
        var area = box(stage);
        // The whole device pixels inside the box (its edges may fall between two, where the
        // page around the stage is a fraction of a pixel high).
        var left = Math.ceil(area.left * ratio - 0.01), top = Math.ceil(area.top * ratio - 0.01);
        var right = Math.floor((area.left + area.width) * ratio + 0.01);
        var bottom = Math.floor((area.top + area.height) * ratio + 0.01);
        var size = fit(Math.max(0, right - left), Math.max(0, bottom - top), width, height);
        canvas.style.width = (size.width / ratio) + 'px';
        canvas.style.height = (size.height / ratio) + 'px';
        // Where the stage put it, and where its device pixels should start. (An offset, not a
        // transform: a transformed canvas is drawn with its edge rows blended.)
        canvas.style.position = 'relative';
        canvas.style.left = canvas.style.top = '0px';
        var at = canvas.getBoundingClientRect();
        var x = left + Math.floor((right - left - size.width) / 2);
        var y = top + Math.floor((bottom - top - size.height) / 2);
        canvas.style.left = (x / ratio - at.left) + 'px';
        canvas.style.top = (y / ratio - at.top) + 'px';
    }

    // The page's side, given by page.js: push(event) queues an event for the program,
    // mouse(kind, event) queues a move (2) or a button (3) at the event's client position,
    // startAudio() starts the sound, isPcKey(text) says whether text is one of the PC's keys.
    function attach(page) {
        var canvas = page.canvas;
        var mode = kBusy, idleMode = kBusy;
        var touched = false;
        var typing = document.createElement('textarea');
        typing.id = 'typing';
        typing.setAttribute('aria-hidden', 'true');
        typing.setAttribute('tabindex', '-1');
        typing.setAttribute('autocomplete', 'off');
        typing.setAttribute('autocorrect', 'off');
        // The PC's Caps Lock, on for the names, makes the letters capitals.
        typing.setAttribute('autocapitalize', 'off');
        typing.setAttribute('enterkeyhint', 'enter');
        typing.spellcheck = false;
        document.body.appendChild(typing);
        var sent = [];  // for each character of the element's text: whether the game got it

        function key(name) {
            page.push({kind: 1, key: name, modifiers: 0});
            if (name === 'Enter') clearTyping();  // the line is the game's now
        }
        function clearTyping() {
            typing.value = '';
            sent = [];
        }
        function showKeyboard() {
            // Focused already, the phone may have put its keyboard away (the visual viewport
            // then as tall as the window): focus it afresh.
            if (document.activeElement === typing) {
                var view = window.visualViewport;
                if (view && view.height < 0.85 * window.innerHeight) return;
                typing.blur();
            }
            typing.focus({preventScroll: true});
        }
        function firstTouch() {
            if (touched) return;
            touched = true;
            document.documentElement.classList.add('touched');  // the row of buttons shows
        }

        // The element's text changed: what went is taken back, what came is typed.
        typing.addEventListener('input', function(event) {
            var now = Array.from(typing.value);
            var before = sent.map(function(item) { return item.ch; });
            var same = 0;
            while (same < now.length && same < before.length && now[same] === before[same]) ++same;
            for (var k = before.length - 1; k >= same; --k) {
                if (sent[k].sent) key('Backspace');
            }
            sent.length = same;
            var rest = now.slice(same);
            var lineEnded = false;
            rest.forEach(function(ch) {
                if (ch === '\n' || ch === '\r') {
                    key('Enter');
                    lineEnded = true;
                    return;
                }
                var pc = page.isPcKey(ch);
                if (pc) key(ch);
                sent.push({ch: ch, sent: pc});
            });
            if (lineEnded) {
                typing.value = sent.map(function(item) { return item.ch; }).join('');
            } else if (mode !== kLine && !event.isComposing) {
                clearTyping();  // a key at a time: nothing to take back later
            }
        });
        typing.addEventListener('beforeinput', function(event) {
            var type = event.inputType;
            if (type !== 'insertLineBreak' && type !== 'insertParagraph') return;
            event.preventDefault();
            key('Enter');
        });

        // Taps on the picture.
        var finger = null;  // the touch followed, and whether it pressed the button
        function touchOf(event) {
            if (!finger) return null;
            for (var i = 0; i < event.changedTouches.length; ++i) {
                var touch = event.changedTouches[i];
                if (touch.identifier === finger.id) return touch;
            }
            return null;
        }
        function pointAt(touch, type) {
            return {clientX: touch.clientX, clientY: touch.clientY, button: 0, type: type};
        }
        canvas.addEventListener('touchstart', function(event) {
            event.preventDefault();
            firstTouch();
            if (finger) return;
            var touch = event.changedTouches[0];
            finger = {id: touch.identifier, pressed: false, line: mode === kLine};
            if (mode === kKeys) {
                key(' ');
            } else if (mode !== kLine) {
                page.mouse(2, pointAt(touch, 'mousemove'));
                page.mouse(3, pointAt(touch, 'mousedown'));
                finger.pressed = true;
            }
        }, {passive: false});
        canvas.addEventListener('touchmove', function(event) {
            event.preventDefault();
            var touch = touchOf(event);
            if (touch && finger.pressed) page.mouse(2, pointAt(touch, 'mousemove'));
        }, {passive: false});
        function touchEnd(event) {
            event.preventDefault();
            var touch = touchOf(event);
            if (!touch) return;
            var ended = finger;
            finger = null;
            // The browser lets sound and the keyboard start on a touch's end only.
            page.startAudio();
            if (ended.pressed) page.mouse(3, pointAt(touch, 'mouseup'));
            if (ended.line || mode === kLine) showKeyboard();
        }
        canvas.addEventListener('touchend', touchEnd, {passive: false});
        canvas.addEventListener('touchcancel', touchEnd, {passive: false});

        // The row of buttons: each a key, the last the phone's keyboard.
        var row = document.getElementById('touchkeys');
        if (row) {
            Array.prototype.forEach.call(row.querySelectorAll('button'), function(button) {
                var name = button.getAttribute('data-key');
                function press() {
                    if (name) key(name);
                }
                function release() {
                    page.startAudio();
                    if (!name) showKeyboard();
                }
                button.addEventListener('touchstart', function(event) {
                    event.preventDefault();  // the typing element keeps the focus; no zoom
                    firstTouch();
                    press();
                }, {passive: false});
                button.addEventListener('touchend', function(event) {
                    event.preventDefault();
                    release();
                }, {passive: false});
                button.addEventListener('mousedown', function(event) { event.preventDefault(); });
                button.addEventListener('click', function() {
                    press();
                    release();
                });
            });
        }

        return {
            // The device's word on what the game reads now (kBusy .. kLine).
            inputMode: function(next) {
                mode = next;
                document.documentElement.dataset.input = ['busy', 'keys', 'clicks', 'line'][next];
                if (next === kBusy || next === idleMode) return;
                var was = idleMode;
                idleMode = next;
                if (next === kLine || was === kLine) clearTyping();
                if (!touched) return;
                // A name asked for after a tap brings the keyboard up; a screen that reads no
                // line puts it away.
                if (next === kLine) {
                    showKeyboard();
                } else if (was === kLine && document.activeElement === typing) {
                    typing.blur();
                }
            },
            // A key went to the game from the keyboard's own events: the text typed so far is
            // no longer the end of the line.
            keyTaken: clearTyping,
        };
    }

    return {fit: fit, place: place, attach: attach};
})();
