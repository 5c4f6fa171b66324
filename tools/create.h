#pragma once
// A new, empty wine file set: the control file with the built-in score scheme, empty record
// files, 413 zeroed chain heads, an empty free-number stack and a supplement index that
// lists no sections.

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "store/control_settings.h"

namespace corklore {

// Why a set cannot be created (an existing set, a title the control file cannot hold, a bad
// base name). Disk failures are DiskError.
struct CreateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct NewSetOptions {
  std::string title;                              // code page 437, 1..20 characters
  std::array<int, 5> index_on = {0, 1, 1, 1, 1};  // index 1..4: 1 on, 0 off
  bool printer = true;                            // a printer is attached
  bool auto_line_feed = true;                     // the printer feeds paper on carriage return
};

inline constexpr int kMaxBaseNameLength = 8;

// The control settings a new set starts with: the options, the built-in score scheme with
// its labels ("Appearance (0 - 4):" ...), no notice lines.
ControlSettings new_set_settings(const NewSetOptions& options);

// Why `title` cannot be a wine file's title, or "" when it can: the control file holds up
// to 20 characters, no comma, not beginning with a blank or a double quote.
std::string title_fault(const std::string& title);

// Creates the set `base_name` in `directory`, as one journalled change: cut short anywhere,
// no file of it is left. Refuses (CreateError) when any file of such a set exists already
// (names compared without regard to case), and never overwrites one. A create cut short
// earlier is undone first; what that did goes into `notices`.
void create_wine_file(Disk& disk, const std::string& directory, const std::string& base_name,
                      const NewSetOptions& options, std::vector<std::string>* notices = nullptr);

}  // namespace corklore
