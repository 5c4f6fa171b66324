/*
 * Judges by name alone which files belong to a wine file set, and finds those a directory holds.
 * The listing functions ask the disk with a wide pattern such as CELLAR.W* and keep the names
 * whose remainder after the base passes is_set_suffix. family_of works the other way, from a bare
 * name to its stem and suffix, with no base given. Comparisons ignore case, but results keep the
 * spelling they came in.
 */
#include "store/set_files.h"

#include <algorithm>

#include "base/letters.h"

namespace corklore {

namespace {

// The suffix of `name` when it is a file of the set `base_name`, else "".
std::string set_suffix_of(const std::string& name, const std::string& base_name) {
  if (name.size() <= base_name.size() || ascii_upper(name.substr(0, base_name.size())) != ascii_upper(base_name))
    return "";
  const std::string suffix = name.substr(base_name.size());
  return is_set_suffix(suffix) ? suffix : "";
}

}  // namespace

bool is_set_suffix(const std::string& suffix) {
  const std::string s = ascii_upper(suffix);
  if (s == ".WNA" || s == ".W" || s == ".WA" || s == ".WPO" || s == ".WAV" || s == ".WH") return true;
  if (s.size() < 3 || !s.starts_with(".W")) return false;
  // At least one digit must follow .W here: .W0 and .W12 pass, .W1A does not.
  return std::all_of(s.begin() + 2, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<FamilyName> family_of(const std::string& name) {
  std::string rest = name;
  bool temporary = false;
  const auto ends_with = [&](const char* end) {
    const std::string e = end;
    return rest.size() > e.size() && ascii_upper(rest.substr(rest.size() - e.size())) == ascii_upper(e);
  };
  if (ends_with(".part")) {
    rest.resize(rest.size() - 5);
    temporary = true;
  } else if (rest.size() > 1 && rest[0] == '.' && ends_with(".new")) {
    // .CELLAR.W3.new has 14 characters; without the leading dot and the four of .new, the 9 of
    // CELLAR.W3 remain.
    rest = rest.substr(1, rest.size() - 5);
    temporary = true;
  }
  // The last dot splits the name, so a stem may hold dots itself: MY.CELLAR.W3 gives MY.CELLAR and
  // .W3. A name with nothing before that dot has no stem and no family.
  const std::size_t dot = rest.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  FamilyName family{rest.substr(0, dot), rest.substr(dot), false};
  if (is_set_suffix(family.suffix)) family.set_file = !temporary;
  else if (ascii_upper(family.suffix) != ".WJ") return std::nullopt;
  return family;
}

std::vector<std::string> set_file_names(Disk& disk, const std::string& directory, const std::string& base_name) {
  std::vector<std::string> names;
  // The pattern also fits CELLAR.WJ and CELLAR.W3.part; the suffix test drops both.
  for (const std::string& name : disk.list(directory, base_name + ".W*"))
    if (!set_suffix_of(name, base_name).empty()) names.push_back(name);
  return names;
}

std::vector<std::string> set_names_not_plain(Disk& disk, const std::string& directory, const std::string& base_name) {
  std::vector<std::string> names;
  for (const LinkLeftOut& entry : disk.links_left_out(directory, base_name + ".W*"))
    if (entry.why == LinkFault::kNotAPlainFile && !set_suffix_of(entry.name, base_name).empty())
      names.push_back(entry.name);
  return names;
}

std::vector<std::string> set_temporary_names(Disk& disk, const std::string& directory, const std::string& base_name) {
  std::vector<std::string> names;
  for (const std::string& name : disk.list(directory, base_name + ".W*.part"))
    if (!set_suffix_of(name.substr(0, name.size() - 5), base_name).empty()) names.push_back(name);
  for (const std::string& name : disk.list(directory, "." + base_name + ".W*.new"))
    if (!set_suffix_of(name.substr(1, name.size() - 5), base_name).empty()) names.push_back(name);
  // Two listings were appended one after the other, so the whole has to be sorted again.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace corklore
