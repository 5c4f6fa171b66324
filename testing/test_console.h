#pragma once
// A console for tests: the same Screen, a scripted keyboard and a record of beeps.
// When the script is used up, waiting for a key throws KeyScriptEnded, which ends the run;
// the test then reads rows, cells, attributes, cursor and beeps.

#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "platform/console.h"

namespace corklore::test {

// Deliberately not a std::exception: recovery loops catch std::exception (any run-time
// error) and must never swallow the end of a test script.
struct KeyScriptEnded {};

class TestConsole : public Console {
 public:
  TestConsole() = default;
  TestConsole(std::initializer_list<Key> script) { keys(script); }

  // Queue keys for wait_key (and for poll_key, which only sees keys queued with `while_busy`).
  TestConsole& keys(std::initializer_list<Key> script);
  TestConsole& key(const Key& k);
  // Each character of the text as one key.
  TestConsole& type(std::string_view text);
  // A key pressed while the program is busy: poll_key returns it (and wait_key would too).
  TestConsole& while_busy(const Key& k);

  Key wait_key() override;
  std::optional<Key> poll_key() override;
  void beep() override { ++beeps_; }
  void present() override { ++presents_; }
  void pause(std::chrono::milliseconds) override {}

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  std::size_t keys_left() const { return script_.size(); }
  // Drops every key still queued.
  void drop_keys() { script_.clear(); }
  int keys_read() const { return keys_read_; }

  // Called with the screen each time the program waits for a key, before the key is taken.
  std::function<void(const Screen&)> on_wait;

 private:
  struct Scripted {
    Key key;
    bool while_busy = false;
  };
  std::deque<Scripted> script_;
  int beeps_ = 0;
  int presents_ = 0;
  int keys_read_ = 0;
};

}  // namespace corklore::test
