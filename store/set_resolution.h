#pragma once
// The files a wine file set is made of, resolved once when it is opened: every read, write,
// rollback and journal of the set goes to the files found here.
//
// A file of the set is a plain file under the set's name (CELLAR.W), or a symbolic link that
// leads, in one step, to a plain file in the drive's directory which is no file of another
// set's family (OTHER.W, OTHER.WJ, OTHER.W3.part) nor another file of this set. A set copied
// with its links kept can so never write into a set beside it: any other link refuses the
// whole set, naming the link and where it leads.
//
// A set whose control file is a link to OTHER.WNA is OTHER under a second name: its files are
// OTHER's, its journal is OTHER's, and each of its own names that stands beside them must be a
// link to OTHER's file of that name.

#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace corklore {

// A set refused for one of its links. The message names the link and what it leads to:
// "FRIEND.W links to MYCELLAR.W, a file of the wine file MYCELLAR".
struct SetLinkRefused : DiskError {
  SetLinkRefused(const std::string& what, std::string link, std::string target)
      : DiskError(what), link(std::move(link)), target(std::move(target)) {}
  std::string link;    // the link's name in the drive's directory
  std::string target;  // what the link says
};

struct SetMember {
  std::string suffix;  // as the name spells it: ".W", ".wpo", ".W3"
  std::string name;    // under the name the set was opened by: "FRIEND.W"
  std::string file;    // the plain file in the directory that holds it
};

class ResolvedSet {
 public:
  // The set `base_name` in `directory` as it stands now; SetLinkRefused for a link that is
  // not followed. A base name that is no plain file name has no files.
  static ResolvedSet resolve(Disk& disk, const std::string& directory, const std::string& base_name);

  // The base name of the family the files belong to: the set's own, or the one its control
  // file leads to.
  const std::string& identity() const { return identity_; }
  // Named after the control file as it is stored (cellar.wna: cellar.WJ), so that every name
  // of one set finds the same journal.
  std::string journal_name() const { return journal_stem_ + ".WJ"; }
  const std::vector<SetMember>& members() const { return members_; }
  // The member of this suffix (compared without regard to case), or null.
  const SetMember* member(const std::string& suffix) const;
  // Every member's file, sorted.
  std::vector<std::string> files() const;
  // The member `name` stands for: by its name or its file, or by the suffix of a name of the
  // set's family (under either base name); null for none.
  const SetMember* member_for(const std::string& name) const;
  // The file that stands for `name`: a member's, for a member's name or file; for a name of
  // the set's family (under either base name) that has no member yet, the name the set makes
  // it under. nullopt for any other name: no file of this set.
  std::optional<std::string> file_for(const std::string& name) const;

  // The set made the file `file` (a name file_for gave), or removed it.
  void made(const std::string& file);
  void removed(const std::string& file);

 private:
  std::string base_;
  std::string identity_;
  std::string journal_stem_;
  std::vector<SetMember> members_;
};

}  // namespace corklore
