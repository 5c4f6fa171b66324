#include "tools/formula_guard.h"

namespace corklore {
namespace {

constexpr char kGuard = '\'';

// True when `value` is `least` or more guards followed by a formula character.
bool guards_then_formula(const std::string& value, std::size_t least) {
  const std::size_t guards = value.find_first_not_of(kGuard);
  return guards != std::string::npos && guards >= least && starts_formula(value[guards]);
}

}  // namespace

bool starts_formula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

std::string guarded_cell(std::string value) {
  if (guards_then_formula(value, 0)) value.insert(value.begin(), kGuard);
  return value;
}

void take_off_guard(std::string& value) {
  if (guards_then_formula(value, 1)) value.erase(0, 1);
}

}  // namespace corklore
