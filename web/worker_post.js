// The worker's side of the page's questions: {position, level, random, asked} -> {column,
// random} (asked: the turn's start, performance.timeOrigin + now, as the page's clock reads it);
// {forget: true} clears the engine's memory of the game; {searchDepth, moves} is the
// benchmark's (a search of that depth, or with 0 a solve: its nodes and seconds).
var morvantaReady = false;
var morvantaPending = [];

function morvantaAnswer(message) {
    if (message.forget) {
        _WorkerForget();
        return;
    }
    if (message.searchDepth !== undefined) {
        // The benchmark's: {searchDepth, moves} -> {nodes, seconds} (depth 0: a solve).
        var moves = _malloc(message.moves.length + 1);
        for (var i = 0; i < message.moves.length; ++i) {
            HEAPU8[moves + i] = message.moves.charCodeAt(i);
        }
        HEAPU8[moves + message.moves.length] = 0;
        var seconds = _malloc(8);
        var nodes = _WorkerSearchDepth(moves, message.searchDepth, seconds);
        postMessage({nodes: nodes, seconds: HEAPF64[seconds >> 3]});
        _free(moves);
        _free(seconds);
        return;
    }
    var position = _malloc(message.position.length);
    var random = _malloc(8);
    HEAPU8.set(message.position, position);
    HEAPU8.set(message.random, random);
    var spent = (performance.timeOrigin + performance.now() - message.asked) / 1000;
    var column = _WorkerChooseColumn(position, message.level, random, spent > 0 ? spent : 0);
    var state = HEAPU8.slice(random, random + 8);
    _free(position);
    _free(random);
    postMessage({column: column, random: state});
}

Module['onRuntimeInitialized'] = function() {
    morvantaReady = true;
    morvantaPending.forEach(morvantaAnswer);
    morvantaPending = [];
};

self.onmessage = function(event) {
    if (morvantaReady) {
        morvantaAnswer(event.data);
    } else {
        morvantaPending.push(event.data);
    }
};
