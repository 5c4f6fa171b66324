#pragma once
// The index file of a sectioned text (the instructions TU1.W0, a wine file's BASE.W0):
//   line 1         the number of sections n, as a value (leading blanks skipped, ending at a
//                  comma or the end of the line)
//   lines 2..n+1   the subject of sections 1..n, one whole line each
// Section n is the way back: choosing it leaves the reader, and it has no file of its own.
// The other sections are files named by the index's stem and the number as typed ("TU1.W" +
// "3"), each line of text ending in CR LF; a section file's last line is never shown.

#include <string>
#include <vector>

namespace corklore {

inline constexpr int kMaxSections = 42;

// The count on the index file's first line; 0 when it is no number or not above 0 (a reader
// could offer nothing but a prompt no answer satisfies). An empty file cannot be read: a
// DiskError, as for a missing one.
int section_count(const std::vector<std::string>& index_lines);

// The subjects of sections 1..n, from lines 2..n+1. A list longer than kMaxSections, or an
// index file that ends before its last subject, is a DiskError.
std::vector<std::string> section_subjects(const std::vector<std::string>& index_lines, int n);

}  // namespace corklore
