// The keyboard: a queue of keys in PC form ("x", or "\0" + scan code) and the Caps Lock state.
#pragma once

#include <deque>
#include <string>

class Keyboard {
  public:
    // A key as it arrives from the device; with Caps Lock on, a letter's case is inverted.
    void Push(const std::string& pcKey);
    // The oldest waiting key, or false when none is waiting.
    bool Pop(std::string& pcKey);
    bool Empty() const { return keys_.empty(); }
    void SetCapsLock(bool on) { capsLock_ = on; }
    void Reset();

  private:
    std::deque<std::string> keys_;
    bool capsLock_ = false;
};
