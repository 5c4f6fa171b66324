#pragma once
// A wine in memory: status digit, four next and four previous links, fields 1..42 as text.

#include <array>
#include <string>

namespace corklore {

struct WineRecord {
  int number = 0;                     // the wine number this buffer was read from or is meant for
  int status = 0;                     // 1 = a wine is stored, 0 = free or deleted
  std::array<int, 5> next{};          // next link per index 1..4 (entry 0 unused), 0 = none
  std::array<int, 5> prev{};          // previous link per index 1..4
  std::array<std::string, 43> field;  // fields 1..42 (entry 0 unused)

  const std::string& operator[](int f) const { return field[f]; }
  std::string& operator[](int f) { return field[f]; }
};

}  // namespace corklore
