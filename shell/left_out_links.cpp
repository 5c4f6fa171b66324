/*
 * Makes one sentence for each link or odd entry that keeps a wine file out of the list, joining
 * the file's name to the reason for its fault.
 */
#include "shell/left_out_links.h"

#include <algorithm>
#include <cctype>

#include "shell/startup.h"

namespace corklore {

namespace {

std::string why(LinkFault fault, const std::string& drive_prefix) {
  switch (fault) {
    case LinkFault::kOutside: return "it links to a file outside " + drive_prefix + ".";
    case LinkFault::kMissing: return "it links to a file that does not exist.";
    case LinkFault::kNotAFile: return "it links to something that is not a file.";
    case LinkFault::kLoop: return "its links go round in a circle.";
    case LinkFault::kNotAPlainFile: return "it is not a plain file.";
  }
  return "";
}

}  // namespace

std::vector<std::string> left_out_link_lines(const std::vector<LinkLeftOut>& links, const std::string& drive_prefix) {
  std::vector<std::string> lines;
  for (const LinkLeftOut& link : links) {
    // Only names the list would have shown: the same 8.3 rule, in capitals.
    const std::vector<std::string> entry = wine_file_list_entries({link.name});
    // An empty result means the list would not have shown this name anyway, so it gets no line.
    if (entry.empty()) continue;
    std::string shown = entry.front();
    // Takes out the blanks of the list's form: "DEMO    .WNA" would become "DEMO.WNA".
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    lines.push_back(shown + " is left out: " + why(link.why, drive_prefix));
  }
  // Each line begins with its file name, so sorting whole lines sorts by name.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace corklore
