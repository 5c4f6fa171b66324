/*
 * Serves scripted keys from one queue to both blocking waits and polls, strictly in the order they
 * were added.
 */
#include "testing/test_console.h"

namespace corklore::test {

TestConsole& TestConsole::keys(std::initializer_list<Key> script) {
  for (const auto& k : script) script_.push_back({k, false});
  return *this;
}

TestConsole& TestConsole::key(const Key& k) {
  script_.push_back({k, false});
  return *this;
}

TestConsole& TestConsole::type(std::string_view text) {
  for (char c : text) script_.push_back({Key(1, c), false});
  return *this;
}

TestConsole& TestConsole::while_busy(const Key& k) {
  script_.push_back({k, true});
  return *this;
}

Key TestConsole::wait_key() {
  // Called before the empty check, so the wait that ends the script still reports its screen.
  if (on_wait) on_wait(screen_);
  if (script_.empty()) throw KeyScriptEnded{};
  Key k = script_.front().key;
  script_.pop_front();
  ++keys_read_;
  return k;
}

std::optional<Key> TestConsole::poll_key() {
  // An ordinary key at the front holds back busy keys queued behind it until a wait takes it.
  if (script_.empty() || !script_.front().while_busy) return std::nullopt;
  Key k = script_.front().key;
  script_.pop_front();
  ++keys_read_;
  return k;
}

}  // namespace corklore::test
