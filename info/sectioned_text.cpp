/*
 * Runs three nested loops: the menu, the pages of the chosen section, and the repeated display of
 * one page. The index file supplies the subjects, the menu's answer picks the section file, and
 * the reader supplies its pages until M is pressed.
 */
#include "info/sectioned_text.h"

#include "forms/field_editor.h"
#include "info/section_index.h"
#include "info/section_menu.h"
#include "info/section_pages.h"
#include "kit/screen_kit.h"

namespace corklore {

SectionsRead read_sections(AppState& state, const SectionedText& text) {
  Console& console = state.console;
  for (;;) {  // the menu, read again from the index file each time
    set_style(console, Style::Normal);
    console.clear_screen();
    const std::vector<std::string> index = state.disk.read_lines(text.directory, text.file_name("0"));
    const int n = section_count(index);
    if (n == 0) return SectionsRead::NoSections;
    const std::vector<std::string> subjects = section_subjects(index, n);
    const SectionChoice choice =
        section_menu(console, text.title, subjects, letter_rule_for_field(state.form.field_number));
    // Tested before the reader is built, whose constructor would try to read a file for the way
    // back.
    if (choice.number == n) return SectionsRead::WayBack;

    const std::string& subject = subjects[static_cast<std::size_t>(choice.number - 1)];
    SectionReader reader(state.disk, text.directory, text.file_name(choice.typed));
    bool back_to_menu = false;
    while (!back_to_menu) {
      const Page page = reader.read_page();
      for (;;) {
        const char key = page_display(console, subject, page);
        if (key == 'M') back_to_menu = true;
        // F and M both leave this loop: F goes on to read the next page, M ends the page loop too.
        // After P the loop shows the same page without reading.
        if (key != 'P') break;
        if (!text.may_print()) {
          console.beep();
          continue;
        }
        try {
          print_page(state.printer, state.cellar.printer_line_ending, page);
        } catch (const PrinterError& e) {
          if (!text.printer_failed) throw;
          text.printer_failed(e);
        }
      }
    }
  }
}

}  // namespace corklore
