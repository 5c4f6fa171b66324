/*
 * Works out which file on disk stands for each member of a wine file set when some names are
 * symbolic links, and refuses link layouts that would mix sets or members. resolve gathers the
 * names of the family, checks where each link leads and builds a list of members, each with its
 * suffix, the name shown for it and the file behind it. If the control file links to another set's
 * control file, the members are that other set's, shown under the asked name. The lookups then
 * read this list, and made and removed keep it in step as files come and go.
 */
#include "store/set_resolution.h"

#include <algorithm>
#include <set>

#include "base/letters.h"
#include "store/set_files.h"

namespace corklore {

namespace {

using Leads = SymbolicLink::Leads;

bool same_name(const std::string& a, const std::string& b) { return ascii_upper(a) == ascii_upper(b); }

// Never returns, and callers rely on it: the cases of a switch need no break, and a missing link
// can be refused just before the next line reads through it.
[[noreturn]] void refuse(const std::string& base, const std::string& link, const std::string& target,
                         const std::string& why) {
  throw SetLinkRefused("the wine file " + base + " is refused: " + why, link, target);
}

// Every name of the family `stem` in the directory, whatever stands under it but a name held
// by no plain file (which every open refuses by itself), sorted.
std::vector<std::string> family_names(Disk& disk, const std::string& directory, const std::string& stem) {
  std::set<std::string> names;
  for (const std::string& name : set_file_names(disk, directory, stem)) names.insert(name);
  // Links that the listing above leaves out are gathered too, so that own_members refuses them by
  // name instead of treating the member as missing. The pattern also fits journals and temporary
  // files, which the set_file test drops.
  for (const LinkLeftOut& left_out : disk.links_left_out(directory, stem + ".W*")) {
    if (left_out.why == LinkFault::kNotAPlainFile) continue;
    const std::optional<FamilyName> family = family_of(left_out.name);
    if (family && family->set_file && same_name(family->stem, stem)) names.insert(left_out.name);
  }
  return {names.begin(), names.end()};
}

// Refuses a link that does not lead to a plain file in the drive's directory.
void refuse_unless_plain(const std::string& base, const std::string& name, const SymbolicLink& link) {
  const std::string said = name + " links to " + link.target;
  switch (link.leads) {
    case Leads::kPlainFile: return;
    case Leads::kLink: refuse(base, name, link.target, said + ", which is a link itself");
    case Leads::kNothing: refuse(base, name, link.target, said + ", which does not exist");
    case Leads::kNotAFile: refuse(base, name, link.target, said + ", which is no plain file");
    case Leads::kOutside: refuse(base, name, link.target, said + ", outside the drive's directory");
  }
  // A value with no case above is refused as well, not let through.
  refuse(base, name, link.target, said);
}

// The members of the family `stem` by its own names: plain files, and links that lead to a
// plain file of no other family (nor to another file of this one). One member a suffix: the
// name spelled as asked (CELLAR.WPO) where it stands, else the first of its other spellings.
std::vector<SetMember> own_members(Disk& disk, const std::string& directory, const std::string& stem,
                                   const std::string& shown_base) {
  std::vector<SetMember> candidates;
  for (const std::string& name : family_names(disk, directory, stem)) {
    SetMember m{name.substr(stem.size()), name, name};
    if (const std::optional<SymbolicLink> link = disk.symbolic_link(directory, name)) {
      refuse_unless_plain(shown_base, name, *link);
      // A target whose name belongs to no family is accepted, so CELLAR.WPO may link to notes.txt.
      // Within the family only another spelling of the same suffix will do: cellar.wpo may link to
      // CELLAR.WPO, but not to CELLAR.WA or CELLAR.WJ.
      const std::optional<FamilyName> family = family_of(link->file);
      if (family && !same_name(family->stem, stem))
        refuse(shown_base, name, link->target,
               name + " links to " + link->target + ", a file of the wine file " + family->stem);
      if (family && (!family->set_file || !same_name(family->suffix, m.suffix)))
        refuse(shown_base, name, link->target,
               name + " links to " + link->target + ", another file of the wine file " + stem);
      m.file = link->file;
    }
    candidates.push_back(std::move(m));
  }
  std::vector<SetMember> members;
  for (const SetMember& c : candidates) {
    auto same_suffix = [&](const SetMember& m) { return same_name(m.suffix, c.suffix); };
    // The names come sorted, so the first spelling holds the place until the exact one turns up.
    // Asked for cellar, CELLAR.WPO comes first and cellar.WPO then replaces it.
    auto held = std::find_if(members.begin(), members.end(), same_suffix);
    if (held == members.end()) members.push_back(c);
    else if (c.name == stem + ascii_upper(c.suffix)) *held = c;
  }
  // Two suffixes must not share one file, or writing one member would overwrite the other:
  // CELLAR.W1 and CELLAR.W2 both linking to notes.txt are refused. Spellings of one suffix are
  // already reduced to one, so they cannot clash here.
  for (std::size_t i = 0; i < members.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (members[i].file == members[j].file) {
        // A member that is no link has its own name as its file, so at least one of the pair is a
        // link, and that one is named in the refusal.
        const SetMember& link = members[i].name != members[i].file ? members[i] : members[j];
        const SetMember& other = &link == &members[i] ? members[j] : members[i];
        refuse(shown_base, link.name, link.file,
               link.name + " links to " + link.file + ", which " + other.name + " stands for already");
      }
  return members;
}

}  // namespace

ResolvedSet ResolvedSet::resolve(Disk& disk, const std::string& directory, const std::string& base_name) {
  ResolvedSet set;
  set.base_ = base_name;
  set.identity_ = set.journal_stem_ = base_name;
  // A base that is no plain file name gives a set without members, before the disk is asked
  // anything.
  if (!is_plain_file_name(base_name)) return set;

  // A control file that is a link to another set's control file makes this set that one.
  const std::string control = disk.resolve_case(directory, base_name + ".WNA");
  // Takes the stem as the control file spells it on disk: asked for cellar where CELLAR.WNA
  // stands, it becomes CELLAR. Only case can differ, so the length is the same.
  if (same_name(control, base_name + ".WNA")) set.journal_stem_ = control.substr(0, base_name.size());
  std::optional<SymbolicLink> control_link = disk.symbolic_link(directory, control);
  if (control_link) {
    refuse_unless_plain(base_name, control, *control_link);
    const std::optional<FamilyName> family = family_of(control_link->file);
    if (family && !same_name(family->stem, base_name)) {
      if (!family->set_file || !same_name(family->suffix, ".WNA"))
        refuse(base_name, control, control_link->target,
               control + " links to " + control_link->target + ", a file of the wine file " + family->stem);
      // If CELLAR.WNA links to DEMO.WNA, both stems become DEMO. A control file linking to a name
      // of no family, or of its own, leaves the set as itself.
      set.identity_ = set.journal_stem_ = family->stem;
    }
  }

  if (set.identity_ == base_name) {
    set.members_ = own_members(disk, directory, base_name, base_name);
  } else {
    set.members_ = own_members(disk, directory, set.identity_, base_name);
    const std::string alias = control + " links to " + control_link->target + " of the wine file " + set.identity_;
    // The other names of the asked family need not exist, but each one that does must be a link to
    // the very file the other set uses for that suffix. Otherwise CELLAR.W could show different
    // data from DEMO.W under one control file.
    for (const std::string& name : family_names(disk, directory, base_name)) {
      const std::string suffix = name.substr(base_name.size());
      const SetMember* own = set.member(suffix);
      const std::optional<SymbolicLink> link = disk.symbolic_link(directory, name);
      if (!link) refuse(base_name, control, control_link->target, alias + ", but " + name + " is no link");
      if (!own || link->leads != Leads::kPlainFile || link->file != own->file)
        refuse(base_name, name, link->target,
               name + " links to " + link->target + ", not to " + (own ? own->name : set.identity_ + suffix) +
                   ", though " + alias);
    }
    // Only the shown name changes: DEMO.W becomes CELLAR.W while its file stays DEMO.W. This waits
    // until after the loop above, whose messages quote the other set's own names.
    for (SetMember& m : set.members_) m.name = base_name + m.suffix;
  }

  const std::string journal = set.journal_name();
  if (const std::optional<SymbolicLink> link = disk.symbolic_link(directory, journal))
    refuse(base_name, journal, link->target,
           journal + " links to " + link->target + ", and the journal of a change is never a link");
  // Replaced spellings and renamed members can break the order in which the names were gathered.
  std::sort(set.members_.begin(), set.members_.end(),
            [](const SetMember& a, const SetMember& b) { return a.name < b.name; });
  return set;
}

// The pointer leads into members_, so it must not be kept across made or removed.
const SetMember* ResolvedSet::member(const std::string& suffix) const {
  for (const SetMember& m : members_)
    if (same_name(m.suffix, suffix)) return &m;
  return nullptr;
}

std::vector<std::string> ResolvedSet::files() const {
  std::vector<std::string> files;
  for (const SetMember& m : members_) files.push_back(m.file);
  // Members are ordered by shown name, which differs from file order once links are involved.
  std::sort(files.begin(), files.end());
  return files;
}

// An exact file or shown name wins; after that the name is split, and its suffix is looked up
// under either stem without regard to case. Journals and temporary files find no member unless a
// member has exactly that name.
const SetMember* ResolvedSet::member_for(const std::string& name) const {
  for (const SetMember& m : members_)
    if (m.file == name || m.name == name) return &m;
  const std::optional<FamilyName> family = family_of(name);
  if (!family || !family->set_file) return nullptr;
  if (!same_name(family->stem, base_) && !same_name(family->stem, identity_)) return nullptr;
  return member(family->suffix);
}

// Also answers for a member not there yet, with the name it should be made under. For a set CELLAR
// that stands for DEMO, CELLAR.W3 gives DEMO.W3, so new files land in the real set. A name of
// another family gives nullopt.
std::optional<std::string> ResolvedSet::file_for(const std::string& name) const {
  if (const SetMember* m = member_for(name)) return m->file;
  const std::optional<FamilyName> family = family_of(name);
  if (!family || !family->set_file) return std::nullopt;
  if (same_name(family->stem, identity_)) return name;  // made as it is spelled
  if (same_name(family->stem, base_)) return identity_ + family->suffix;
  return std::nullopt;
}

// Expects the file's name on disk, not the shown one: DEMO.W3 is entered as CELLAR.W3 with the
// file DEMO.W3. A suffix that already has a member keeps it, which preserves one member a suffix.
void ResolvedSet::made(const std::string& file) {
  if (std::any_of(members_.begin(), members_.end(), [&](const SetMember& m) { return m.file == file; })) return;
  const std::optional<FamilyName> family = family_of(file);
  if (!family || !family->set_file || member(family->suffix)) return;
  members_.push_back({family->suffix, base_ + family->suffix, file});
  std::sort(members_.begin(), members_.end(), [](const SetMember& a, const SetMember& b) { return a.name < b.name; });
}

// Compares the file exactly, case included; a shown name that differs from its file removes
// nothing.
void ResolvedSet::removed(const std::string& file) {
  std::erase_if(members_, [&](const SetMember& m) { return m.file == file; });
}

}  // namespace corklore
