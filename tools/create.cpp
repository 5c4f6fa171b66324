#include "tools/create.h"

#include "store/chain_heads.h"
#include "store/control_file.h"
#include "store/set_lock.h"
#include "store/wine_file_set.h"

namespace corklore {

namespace {
constexpr const char* kSetSuffixes[] = {".WNA", ".W", ".WA", ".WPO", ".WAV", ".W0"};

// Start-up lists a drive's wine files by the name before the first dot, and the name is typed
// in the field editor, which drops the double quote; the file system's names are not in code
// page 437 beyond plain ASCII. Other names would make a set that the program never finds.
bool start_up_can_reach(const std::string& base_name) {
  for (unsigned char c : base_name)
    if (c < 0x20 || c > 0x7E || c == '.' || c == '"') return false;
  return true;
}
}  // namespace

ControlSettings new_set_settings(const NewSetOptions& options) {
  ControlSettings settings;
  settings.title = options.title;
  settings.printer_flag = options.printer ? 'Y' : 'N';
  // Without a printer the line-feed flag is "Y", as the printer setup stores it.
  settings.line_feed_flag = (!options.printer || options.auto_line_feed) ? 'Y' : 'N';
  settings.index_on = options.index_on;
  for (int k = 1; k <= 4; ++k) settings.score_label[k] += " (0 - " + std::to_string(settings.score_max[k]) + "):";
  return settings;
}

std::string title_fault(const std::string& title) {
  if (title.empty()) return "the title is empty";
  if (title.size() > static_cast<std::size_t>(kMaxTitleLength))
    return "the title has " + std::to_string(title.size()) + " characters; at most " + std::to_string(kMaxTitleLength) +
           " are shown";
  if (title.find(',') != std::string::npos) return "the title holds a comma, which the control file cannot keep";
  if (title.front() == ' ' || title.front() == '"')
    return "the title begins with a blank or a double quote, which the control file cannot keep";
  for (unsigned char c : title)
    if (c < 32 || c == 127) return "the title holds a control character";
  return "";
}

void create_wine_file(Disk& disk, const std::string& directory, const std::string& base_name,
                      const NewSetOptions& options, std::vector<std::string>* notices) {
  if (base_name.empty() || base_name.size() > static_cast<std::size_t>(kMaxBaseNameLength) ||
      !WineFileSet::is_valid_base_name(base_name))
    throw CreateError("a wine file's name is 1 to 8 characters, without \"/\"; \"" + base_name + "\" is not one");
  if (!start_up_can_reach(base_name))
    throw CreateError(
        "a wine file's name is plain letters, digits, blanks and punctuation, without \".\" or "
        "a double quote, or Corklore cannot list or type it; \"" +
        base_name + "\" is not one");
  if (const std::string fault = title_fault(options.title); !fault.empty()) throw CreateError(fault);
  // A create cut short is undone first, so that its half-made files are not in the way.
  for (std::string& notice : WineFileSet(disk, directory, base_name).recover_for_tool(true))
    if (notices) notices->push_back(std::move(notice));
  for (const char* suffix : kSetSuffixes) {
    const std::string name = disk.resolve_case(directory, base_name + suffix);
    if (disk.exists(directory, name))
      throw CreateError("the file " + name + " exists already; a wine file is never overwritten");
  }

  // One change: cut short anywhere, no file of the set is left.
  WineFileSet files(disk, directory, base_name);
  files.begin_change();
  const std::string inventory = files.file_name(".W");
  for (const char* suffix : kSetSuffixes) files.note_made(files.file_name(suffix));
  files.write_text_file(files.file_name(".WNA"), format_control_lines(new_set_settings(options)));
  const SetLock lock(disk, directory, base_name, SetUse::kWriting);  // makes the inventory file
  files.write_whole_file(inventory, "");
  files.write_whole_file(files.file_name(".WA"), "");
  files.write_whole_file(files.file_name(".WPO"), std::string(kChainHeadRecords * 2, '\0'));
  // Record 1 of the free-number file is the top of its stack: 0, nothing freed.
  files.write_whole_file(files.file_name(".WAV"), std::string(2, '\0'));
  files.write_text_file(files.file_name(".W0"), {format_control_integer(0)});
  files.commit_change();
}

}  // namespace corklore
