#pragma once
// The base of a parameterised test's case: its name, which the test runner prints in place
// of the case's bytes when it lists the tests.

#include <concepts>
#include <ostream>
#include <string>

namespace corklore::test {

struct NamedCase {
  std::string name;
  // A template, so that it matches a derived case as exactly as the runner's own printer does
  // and wins by its constraint.
  template <class Case>
    requires std::derived_from<Case, NamedCase>
  friend void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
  }
};

}  // namespace corklore::test
