// Terminal input bytes, in random chunks at random times, must only ever give well-formed key
// texts: one character, or a zero followed by a scan code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.h"

using corklore::Key;

namespace {
void check(const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    if (k.size() == 1) continue;
    if (k.size() == 2 && k[0] == '\0') continue;
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corklore::KeyDecoder decoder;
  std::int64_t now = 0;
  std::size_t i = 0;
  while (i < size) {
    // Each chunk: one control byte (length and pause), then that many input bytes.
    const std::uint8_t control = data[i++];
    const std::size_t length = control & 7;
    now += (control >> 3) * 5;  // 0..155 ms between chunks
    check(decoder.on_timeout(now));
    const std::size_t n = length < size - i ? length : size - i;
    check(decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), n), now));
    i += n;
  }
  check(decoder.on_timeout(now + 10'000));
  if (decoder.pending()) std::abort();  // everything settles once the timeout has passed
  return 0;
}
