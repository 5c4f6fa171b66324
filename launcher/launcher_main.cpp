// corklore: the launcher. Shows the title screen, then starts the CRKMAIN installed beside it
// in place of itself (never one found through PATH or the current directory).

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "launcher/title_screen.h"
#include "platform/command_line.h"
#include "platform/program_start.h"
#include "platform/terminal_console.h"

#ifndef CORKLORE_VERSION
#define CORKLORE_VERSION "0"
#endif

namespace {

constexpr std::string_view kIntroduction =
    "Usage: corklore [--help | --version]\n"
    "Corklore keeps the record of a wine cellar: every wine's inventory form and\n"
    "tasting notes, found by number or by what is typed on the form, listed,\n"
    "printed and changed. corklore shows the title, then starts the main program\n"
    "CRKMAIN from its own directory. Both run full screen in a terminal of 80\n"
    "columns by 25 rows.\n"
    "\n";
constexpr std::string_view kSeeAlso = "See also CRKMAIN(1) and winefile(1); wine files are made with winefile.\n";

// The real-terminal tests run a build of this launcher whose title goes by quickly, so that
// they do not wait out the pause the title is read for; the program itself keeps it.
#ifdef CORKLORE_QUICK_TITLE
constexpr corklore::TitleScreenTiming kTitleTiming{.per_step = std::chrono::milliseconds(1),
                                                   .reading = std::chrono::milliseconds(150),
                                                   .loading = std::chrono::milliseconds(600)};
#else
constexpr corklore::TitleScreenTiming kTitleTiming{};
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace corklore;
  const std::string help = std::string(kIntroduction) + std::string(kEnvironmentAndOptionsHelp) + std::string(kSeeAlso);
  if (const std::optional<int> status = answer_on_standard_streams("corklore", help, CORKLORE_VERSION, argc, argv))
    return *status;

  const std::string directory = running_program_directory();
  if (directory.empty()) {
    std::fprintf(stderr, "corklore: cannot find the directory this program was started from\n");
    return 1;
  }
  const std::string main_program = directory + "/CRKMAIN";

  try {
    std::unique_ptr<TerminalConsole> console = TerminalConsole::open();
    show_title_screen(*console, kTitleTiming);
    // The terminal goes back to how it was found before the main program takes it over.
    console->restore();
  } catch (const TerminalUnavailable& e) {
    std::fprintf(stderr, "corklore: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corklore: %s\n", e.what());
    return 2;
  }

  const std::string why = start_program_in_place(main_program);
  std::fprintf(stderr, "corklore: %s\n(the main program CRKMAIN belongs in the same directory as corklore)\n",
               why.c_str());
  return 1;
}
