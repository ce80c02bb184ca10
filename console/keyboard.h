// The keyboard: a queue of keys in PC form ("x", or "\0" + scan code) and the Caps Lock state.
// The queue holds what the PC's keyboard buffer held, 15 keys: a key that finds it full is
// dropped, as the BIOS dropped it, so a paste or a held key never piles up keys (nor memory)
// that the game would take hours to refuse. A burst of dropped keys costs one short beep, at the
// next read of the keyboard, and no other until the queue has been emptied.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

class Keyboard {
  public:
    static constexpr size_t kCapacity = 15;

    // A key as it arrives from the device; with Caps Lock on, a letter's case is inverted.
    // False when the queue is full and the key is dropped.
    bool Push(const std::string& pcKey);
    // The oldest waiting key, or false when none is waiting.
    bool Pop(std::string& pcKey);
    bool Empty() const { return keys_.empty(); }
    void SetCapsLock(bool on) { capsLock_ = on; }
    // True once for each burst of dropped keys, when its first key was dropped: the BIOS's
    // beep is owed. A burst lasts until the queue has been emptied, so a paste that keeps the
    // queue full is one burst and one beep, however long it runs.
    bool TakeDropBeep();
    void Reset();

  private:
    std::deque<std::string> keys_;
    bool capsLock_ = false;
    bool dropping_ = false;  // a key was dropped since the queue was last empty
    bool beepOwed_ = false;
};
