#pragma once
// Linking a wine into the sorted chains of its buckets and unlinking it again. Every index
// that is off in the control settings is left alone. Neighbours are read and rewritten
// through the wine file set (a neighbour's record goes back as it was read, only its link
// header changed); every change of a bucket head is written through to the chain-head file.
//
// Callers re-filing a wine whose key fields changed: unlink with the OLD key fields and the
// links the wine had, write it with an erased header, then link it with the new key fields.
// Deleting: erase the header on disk, then unlink with the links it had.
//
// Damaged chains (possible only in files written by other means) never make these loop: a
// link outside the inventory file, or back to a wine already passed, ends the chain there.

#include <array>
#include <string>

#include "store/chain_heads.h"
#include "store/control_settings.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "store/wine_record.h"

namespace corklore {

// A wine's four next and four previous links (entries 1..4), kept apart from its buffer
// while neighbours are read.
struct WineLinks {
  std::array<int, 5> next{};
  std::array<int, 5> prev{};
  static WineLinks of(const WineRecord& wine) { return {wine.next, wine.prev}; }
};

// Key fields 1..6 (Appellation, Producer, Vintage, Type, Country, Region; entry 0 unused), as
// shown or as stored: buckets do not depend on trailing blanks.
using KeyFields = std::array<std::string, kKeyFields + 1>;
KeyFields key_fields_of(const WineRecord& wine);

// Links wine w, whose fields 1..19 are in `wine`, into the chain of its bucket in every index
// that is on, then writes its whole inventory record: status 1, its new links, its 19 fields
// (empty ones as "\", key fields compared blank-padded to their widths). On return wine.status
// is 1 and wine.next / wine.prev hold the new links; its fields are as they were.
void link_wine(WineFileSet& files, ChainHeads& heads, const ControlSettings& control, int w, WineRecord& wine);

// Takes wine w out of the chains its old key fields put it in, in every index that is on:
// its predecessor gets its next link (or the bucket head does, when it has none) and its
// successor its previous link. W's own record is not written.
void unlink_wine(WineFileSet& files, ChainHeads& heads, const ControlSettings& control, int w,
                 const KeyFields& old_keys, const WineLinks& links);

}  // namespace corklore
