#pragma once
// Paging through one section file, 21 lines at a time, shared by the instructions and the
// supplementary information. The file's last line is never shown: the page it falls on ends
// with an empty line there, and the next page starts again from the top of the file, so
// Forward cycles through the section.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/disk.h"
#include "platform/printer.h"

namespace corklore {

inline constexpr int kPageLines = 21;
using Page = std::array<std::string, kPageLines>;

class SectionReader {
 public:
  // Opens the section file `name` in `directory`; a missing or unreadable one is a DiskError.
  SectionReader(Disk& disk, std::string directory, std::string name);

  // The next page. After the page that holds the file's last line the file is opened again
  // from its beginning (so a file that has gone meanwhile is a DiskError here). An empty
  // file gives empty pages.
  Page read_page();

 private:
  void open();
  Disk& disk_;
  std::string directory_;
  std::string name_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// Shows the subject on row 1, the page on rows 2-22 from column 5 and "(P)rint, (F)orward,
// (M)enu: " on row 23; returns 'P', 'F' or 'M' (other keys beep). A line longer than the
// 76 columns left of the screen is cut there.
char page_display(Console& console, std::string_view subject, const Page& page);

// The page on paper as one print job: each line at column 5, an empty line as an empty
// printed line; every printed line ends with the printer line ending and a carriage return.
// No heading, no page control. A PrinterError passes to the caller.
void print_page(Printer& printer, std::string_view line_ending, const Page& page);

}  // namespace corklore
