// Section text files of any bytes (an index file BASE.W0 and a section file BASE.W1, as the
// instructions and the supplement keep them): the index gives a count and subjects or a
// DiskError, and the section pages through, cycling back to its top, showing every page on an
// 80-column screen without fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_set.h"
#include "info/section_index.h"
#include "info/section_pages.h"
#include "testing/test_console.h"

using namespace corklore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [index, section] = fuzz::split(std::string(reinterpret_cast<const char*>(data), size));
  test::CrashDisk disk;
  disk.put_directory(fuzz::kDir, {{"FUZZ.W0", index}, {"FUZZ.W1", section}});
  try {
    const auto lines = disk.read_lines(fuzz::kDir, "FUZZ.W0");
    const int n = section_count(lines);
    section_subjects(lines, n);
  } catch (const DiskError&) {}
  SectionReader reader(disk, fuzz::kDir, "FUZZ.W1");
  const std::size_t pages = section.size() / 2 / kPageLines + 2;
  for (std::size_t p = 0; p < pages; ++p) {
    const Page page = reader.read_page();
    test::TestConsole console({"F"});
    page_display(console, "SUBJECT", page);
  }
  return 0;
}
