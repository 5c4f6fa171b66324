#pragma once
// The base of a parameterised test's case: its name, which the test runner prints in place
// of the case's bytes when it lists the tests.

#include <concepts>
#include <ostream>
#include <string>
#include <utility>

namespace corklore::test {

struct NamedCase {
  // Not an aggregate of its own, so that a case's list begins with the bare name
  // (Case{"name", ...}) and no compiler asks for braces around it.
  NamedCase() = default;
  NamedCase(const char* case_name) : name(case_name) {}
  NamedCase(std::string case_name) : name(std::move(case_name)) {}

  std::string name;
  // A template, so that it matches a derived case as exactly as the runner's own printer does
  // and wins by its constraint.
  template <class Case>
  requires std::derived_from<Case, NamedCase>
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

}  // namespace corklore::test
