// The worker's side of the page's questions: {position, level, random} -> {column, random};
// {forget: true} clears the engine's memory of the game.
var morvantaReady = false;
var morvantaPending = [];

function morvantaAnswer(message) {
    if (message.forget) {
        _WorkerForget();
        return;
    }
    var position = _malloc(message.position.length);
    var random = _malloc(8);
    HEAPU8.set(message.position, position);
    HEAPU8.set(message.random, random);
    var column = _WorkerChooseColumn(position, message.level, random);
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
