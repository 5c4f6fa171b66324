#include "info/instruction_reader.h"

#include <exception>

#include "info/sectioned_text.h"
#include "kit/screen_kit.h"

namespace corklore {

namespace {

void close_every_file(OpenCellar& cellar) {
  if (cellar.files) cellar.files->close();
}

// True for Return: try again.
bool program_disk_screen(Console& console) {
  console.beep();
  set_style(console, Style::Normal);
  console.clear_screen();
  console.locate(1, 1);
  console.print("Insert the ");
  set_style(console, Style::Alert);
  console.print("PROGRAM DISK ");
  set_style(console, Style::Normal);
  console.print("in the default drive");
  print_at(console, 3, 1, "and press <Return> to try again,");
  print_at(console, 5, 1, "any other key for the Main Menu: ");
  console.show_cursor(true);
  return key_wait(console) == keys::kReturn;
}

}  // namespace

std::string program_disk_directory(Disk& disk, const std::string& program_directory) {
  try {
    if (disk.exists(".", disk.resolve_case(".", kInstructionIndexFile))) return ".";
  } catch (const NotAPlainFile&) {
    return ".";  // something else under the index file's name: the reader refuses it, at once
  }
  if (program_directory.empty()) return ".";
  return program_directory + "/../share/corklore";
}

Next run_instructions(AppState& state, const std::function<std::string()>& find_program_disk) {
  Console& console = state.console;
  for (;;) {
    try {
      close_every_file(state.cellar);
      // Looked for afresh on every try: the disk may have been put in meanwhile.
      const std::string program_disk = find_program_disk();
      const SectionedText text{
          program_disk,
          [&state, &program_disk](const std::string& suffix) {
            return state.disk.resolve_case(program_disk, "TU1.W" + suffix);
          },
          "INSTRUCTIONS AND PRODUCT INFORMATION",
          [] { return true; },
          // A printer that fails is no missing disk: the user is told so and sees the page again.
          [&console](const PrinterError& e) { printer_not_on_message(console, e.reason()); },
      };
      if (read_sections(state, text) == SectionsRead::NoSections) {
        console.clear_screen();
        print_at(console, 1, 1, "The Instruction file is missing from the disk.");
        any_key_prompt(console);
      }
      break;
    } catch (const std::exception&) {
      if (!program_disk_screen(console)) break;
    }
  }
  // Back through the main menu's own way in: the wine file set opened again.
  close_every_file(state.cellar);
  if (state.cellar.files) state.cellar.files->open();
  return Next{Destination::MainMenu, 0};
}

Next run_instructions(AppState& state, const std::string& program_disk) {
  return run_instructions(state, [&program_disk] { return program_disk; });
}

}  // namespace corklore
