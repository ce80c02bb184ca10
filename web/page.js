// The page's side of the browser device: the canvas and its size, the DOM's keys and mouse
// queued for the program, the one sleep, Web Audio, the origin's storage for the data files,
// and the worker that runs the computer's engine. The program (morvanta.js) calls the
// Module.web* functions below; nothing here runs unless an event or a timer the program asked
// for comes.
'use strict';

var Module = (function() {
    var canvas = document.getElementById('picture');
    var stage = document.getElementById('stage');
    var line = document.getElementById('line');
    var context = canvas.getContext('2d', {alpha: false});
    var events = [];
    var wake = null;
    var ready = false;
    var storagePrefix = 'morvanta:';
    var keptFiles = ['SOUND.DAT', 'TOPSCORE.DAT'];

    function push(event) {
        events.push(event);
        if (wake) {
            var w = wake;
            wake = null;
            w();
        }
    }

    // ---- The canvas's size: the picture at 4:3 fitted into the stage on whole device pixels
    // (touch.js).
    function layout() {
        if (!ready) return;
        MorvantaTouch.place(canvas, stage, 720, Module._WebPictureShownHeight());
    }
    window.addEventListener('resize', layout);
    window.addEventListener('orientationchange', layout);
    document.addEventListener('fullscreenchange', layout);
    if (window.visualViewport) {
        window.visualViewport.addEventListener('resize', layout);
        window.visualViewport.addEventListener('scroll', layout);
    }
    if (window.ResizeObserver) new ResizeObserver(layout).observe(stage);

    function toggleFullScreen() {
        if (document.fullscreenElement) {
            document.exitFullscreen().catch(function() {});
        } else if (stage.requestFullscreen) {
            stage.requestFullscreen().catch(function() {});
        }
    }
    document.getElementById('full').addEventListener('click', function(event) {
        toggleFullScreen();
        event.currentTarget.blur();
    });

    // ---- Sound: started by the first key or click (browsers refuse earlier).
    var audio = null;
    var latency = 0.05;
    // The audio clock minus the device clock for the series playing; where the last tone handed
    // over stops on the audio clock, and where it ends on the device clock.
    var audioOffset = 0, audioEnd = 0, deviceEnd = -1;
    var voices = [];
    function startAudio() {
        if (audio) return;
        var AudioContextClass = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextClass) return;
        try {
            audio = new AudioContextClass();
            if (audio.resume) audio.resume();
        } catch (e) {
            audio = null;
        }
    }

    // ---- Keys and the mouse.
    function modifiers(event) {
        return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
            (event.metaKey ? 8 : 0) |
            (event.getModifierState && event.getModifierState('CapsLock') ? 16 : 0);
    }
    window.addEventListener('keydown', function(event) {
        startAudio();
        // Keys typed into the page's own controls are theirs.
        if (event.target instanceof Element && event.target.closest('#panel')) return;
        if (!ready || event.isComposing) return;
        stringToUTF8(event.key, Module._WebKeyText(), 63);
        var action = Module._WebKeyAction(modifiers(event));
        if (action === 0) return;
        event.preventDefault();
        if (action === 2) {
            toggleFullScreen();
            return;
        }
        push({kind: 1, key: event.key, modifiers: modifiers(event)});
        touch.keyTaken();
    });
    function mouse(kind, event) {
        var rect = canvas.getBoundingClientRect();
        push({kind: kind, button: event.button, pressed: kind === 3 && event.type === 'mousedown',
              x: Math.floor(event.clientX - rect.left), y: Math.floor(event.clientY - rect.top),
              width: Math.round(rect.width), height: Math.round(rect.height)});
    }
    canvas.addEventListener('mousemove', function(event) { mouse(2, event); });
    canvas.addEventListener('mousedown', function(event) {
        startAudio();
        event.preventDefault();
        mouse(2, event);
        mouse(3, event);
    });
    window.addEventListener('mouseup', function(event) {
        if (event.target === canvas) mouse(3, event);
    });
    canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
    function isPcKey(text) {
        if (!ready) return false;
        stringToUTF8(text, Module._WebKeyText(), 63);
        return Module._WebKeyAction(0) === 1;
    }
    var touch = MorvantaTouch.attach({canvas: canvas, push: push, mouse: mouse,
                                      startAudio: startAudio, isPcKey: isPcKey});

    // ---- The origin's storage: each file one item, its bytes in base64 (a save replaces the
    // item whole, so it is old or new, never half).
    var storage = null;
    var refused = false;
    try {
        storage = window.localStorage;
        storage.setItem(storagePrefix + 'probe', '1');
        storage.removeItem(storagePrefix + 'probe');
    } catch (e) {
        refused = true;
    }
    function bytesOfItem(text) {
        var raw;
        try {
            raw = atob(text);
        } catch (e) {
            raw = text;  // not base64: its characters are the bytes, read as a damaged file is
        }
        var bytes = new Uint8Array(raw.length);
        for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i) & 0xFF;
        return bytes;
    }
    function fetchFile(name) {
        var text;
        try {
            text = storage ? storage.getItem(storagePrefix + name) : null;
        } catch (e) {
            return;  // unreadable now: the file stays as it is
        }
        var path = '/morvanta/' + name;
        if (text !== null) {
            FS.writeFile(path, bytesOfItem(text));
        } else {
            try {
                FS.unlink(path);
            } catch (e) {}
        }
    }
    // The lock on the stored files that every tab of the page takes (Web Locks) before it reads
    // or saves one, held until its game next waits, and a moment longer after a save: Chromium
    // hands another tab's storage changes to a tab a little after they were made, and the next
    // holder must read this one's. Without Web Locks (an address that is no secure context) the
    // files go unlocked; a lock not had within seconds is not waited for.
    var releaseLock = null;
    var saved = false;  // a file was saved under the lock held
    var lingering = null;
    var kLingerMilliseconds = 50;
    function lockFiles() {
        if (releaseLock || !navigator.locks) return Promise.resolve();
        return new Promise(function(granted) {
            var timer = setTimeout(function() {
                timer = null;
                granted();
            }, 5000);
            function goOn() {
                if (timer === null) return;
                clearTimeout(timer);
                timer = null;
                granted();
            }
            try {
                navigator.locks.request('morvanta:files', function() {
                    if (timer === null) return;  // given up on: let go at once
                    return new Promise(function(release) {
                        releaseLock = release;
                        goOn();
                    });
                }).catch(goOn);
            } catch (e) {
                goOn();
            }
        });
    }
    function letGo() {
        var release = releaseLock;
        lingering = null;
        releaseLock = null;
        saved = false;
        release();
    }
    function unlockFiles() {
        if (!releaseLock || lingering !== null) return;
        if (saved) {
            lingering = setTimeout(letGo, kLingerMilliseconds);
        } else {
            letGo();
        }
    }
    function savedUnderLock() {
        saved = true;
        if (lingering !== null) clearTimeout(lingering);  // the moment starts again
        lingering = null;
    }
    function loadFiles() {
        FS.mkdir('/morvanta');
        keptFiles.forEach(fetchFile);
    }

    // ---- The engine's worker.
    var worker = null;
    var answer = null;
    var restartWith = null;  // the arguments of the new run the page's controls asked for
    var afterFirstFrame = [];  // what waits for the first picture (Module.afterFirstFrame)
    function theWorker() {
        if (!worker) {
            worker = new Worker('engine_worker.js');
            worker.onmessage = function(event) {
                answer = event.data;
                push({kind: 0});
            };
            // A script that does not load, or an error in the worker: no answer will come from
            // it, and the next question goes to a fresh one.
            var failing = worker;
            worker.onerror = worker.onmessageerror = function(event) {
                event.preventDefault();
                if (worker !== failing) return;
                failing.terminate();
                worker = null;
                if (answer === null) answer = {failed: true};
                push({kind: 0});
            };
        }
        return worker;
    }

    return {
        canvas: canvas,
        arguments: (function() {
            var list = [];
            new URLSearchParams(window.location.search).forEach(function(value, name) {
                list.push('--' + name + (value === '' ? '' : '=' + value));
            });
            return list;
        })(),
        preRun: [loadFiles],
        onRuntimeInitialized: function() {
            ready = true;
            layout();
        },
        print: function(text) { console.log(text); },
        printErr: function(text) { console.error(text); },
        webStorageRefused: refused,

        firstFrame: null,  // when the first picture was shown (performance.now())
        // Runs `callback` once the first picture is on the canvas and the page has loaded: what
        // the page fetches beyond the first picture's files waits for it, so that those files
        // have the network to themselves.
        afterFirstFrame: function(callback) {
            function loaded() {
                if (document.readyState === 'complete') {
                    callback();
                } else {
                    window.addEventListener('load', callback, {once: true});
                }
            }
            if (Module.firstFrame === null) {
                afterFirstFrame.push(loaded);
            } else {
                setTimeout(loaded, 0);
            }
        },
        webShow: function(pixels, x, y, width, height) {
            if (Module.firstFrame === null) {
                Module.firstFrame = performance.now();
                afterFirstFrame.splice(0).forEach(function(waiting) {
                    setTimeout(waiting, 0);
                });
            }
            var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, 720 * 400 * 4),
                                      720, 400);
            context.putImageData(image, 0, 0, x, y, width, height);
        },
        webSleep: function(milliseconds) {
            return new Promise(function(resolve) {
                if (events.length) {
                    resolve();
                    return;
                }
                var timer = null;
                wake = function() {
                    if (timer !== null) clearTimeout(timer);
                    resolve();
                };
                if (milliseconds >= 0) {
                    timer = setTimeout(function() {
                        wake = null;
                        resolve();
                    }, milliseconds);
                }
            });
        },
        // numbers: key [modifiers]; move [x, y, width, height]; button [button, pressed, x, y,
        // width, height]. Wake-ups of the worker's answer carry nothing.
        webTakeEvent: function(numbers, text, textSize) {
            while (events.length) {
                var event = events.shift();
                var at = numbers >> 2;
                if (event.kind === 1) {
                    HEAP32[at] = event.modifiers;
                    stringToUTF8(event.key, text, textSize);
                } else if (event.kind === 2) {
                    HEAP32.set([event.x, event.y, event.width, event.height], at);
                } else if (event.kind === 3) {
                    var button = event.button === 1 ? 1 : event.button === 2 ? 2 : 0;
                    HEAP32.set([button, event.pressed ? 1 : 0, event.x, event.y, event.width,
                                event.height], at);
                } else {
                    continue;
                }
                return event.kind;
            }
            return 0;
        },
        // A tone at `start` on the device clock (now is `now`), queued on the audio clock: one
        // that starts where the one before it ends starts exactly where that one stops, one after
        // a gap keeps the gap, and a series is anchored afresh only when nothing is left to play.
        // The PC hands a tone over while the one before it sounds. Before audio has started,
        // nothing.
        webTone: function(now, start, frequency, seconds) {
            if (!audio || audio.state === 'closed') return;
            var begin;
            if (audio.currentTime >= audioEnd) {
                audioOffset = audio.currentTime + latency - now;
                begin = Math.max(start, now) + audioOffset;
            } else if (start === deviceEnd) {
                begin = audioEnd;
            } else {
                begin = Math.max(audioEnd, start + audioOffset);
            }
            audioEnd = begin + seconds;
            deviceEnd = start + seconds;
            // A rest keeps its place on the timeline but sounds nothing.
            if (!(frequency > 0) || !(seconds > 0)) return;
            var oscillator = audio.createOscillator();
            var gain = audio.createGain();
            oscillator.type = 'square';
            oscillator.frequency.value = frequency;
            gain.gain.value = 0.1;
            oscillator.connect(gain);
            gain.connect(audio.destination);
            oscillator.start(begin);
            oscillator.stop(audioEnd);
            voices.push(oscillator);
            oscillator.onended = function() {
                var i = voices.indexOf(oscillator);
                if (i >= 0) voices.splice(i, 1);
            };
        },
        webSilence: function() {
            audioEnd = 0;
            deviceEnd = -1;
            voices.forEach(function(oscillator) {
                try {
                    oscillator.stop();
                } catch (e) {}
            });
            voices = [];
        },
        webKeep: function(name, bytes, length) {
            if (!storage || refused) return 0;
            var raw = '';
            for (var i = 0; i < length; ++i) raw += String.fromCharCode(HEAPU8[bytes + i]);
            try {
                storage.setItem(storagePrefix + name, btoa(raw));
                savedUnderLock();
                return 1;
            } catch (e) {
                refused = true;
                return 0;
            }
        },
        webLockFiles: lockFiles,
        webUnlockFiles: unlockFiles,
        webFetch: fetchFile,
        webInputMode: function(mode) {
            touch.inputMode(mode);
        },
        webSay: function(text) {
            line.textContent = text;
        },
        // What the screen shows anew, in words, for a screen reader (the polite live region).
        webNarrate: function(text) {
            document.getElementById('narration').textContent = text;
        },

        webThinkStart: function(position, level, random) {
            answer = null;
            // The turn's start on the clock the worker reads too: the worker's own start (the
            // first turn's download and compile) and the message's way there are the move's time.
            var asked = performance.timeOrigin + performance.now();
            try {
                theWorker().postMessage({position: position, level: level, random: random,
                                         asked: asked});
            } catch (e) {
                answer = {failed: true};  // no worker to be had
            }
        },
        // The column, -1 while none has come, -2 when the worker failed.
        webThinkAnswer: function(random) {
            if (answer === null) return -1;
            if (answer.failed) {
                answer = null;
                return -2;
            }
            HEAPU8.set(answer.random, random);
            var column = answer.column;
            answer = null;
            return column;
        },
        webThinkStop: function() {
            if (worker) worker.terminate();
            worker = null;
            answer = null;
        },
        webThinkForget: function() {
            if (worker) worker.postMessage({forget: true});
        },

        // The page's controls: the run ends at its next wait and a new one starts from the title
        // with these arguments.
        webRestart: function(list) {
            restartWith = list;
            push({kind: 0});
        },
        webRestartAsked: function() {
            return restartWith !== null;
        },
        webTakeRestart: function() {
            var list = restartWith || [];
            restartWith = null;
            return list.join('\n');
        },
    };
})();
