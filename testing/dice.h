#pragma once
// Seeded choices for tests that try many generated cases: a failing seed is reported by the
// test and gives the same cases again.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace corklore::test {

class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  // 0..n-1, the same for a seed with every standard library.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : engine_() % n; }
  bool one_in(std::size_t n) { return below(n) == 0; }
  template <class T>
  const T& pick(const std::vector<T>& from) {
    return from[below(from.size())];
  }

 private:
  std::mt19937 engine_;
};

}  // namespace corklore::test
