#include "index/chains.h"

#include <algorithm>
#include <bitset>
#include <stdexcept>
#include <string>

#include "index/buckets.h"
#include "index/chain_order.h"

namespace corklore {

KeyFields key_fields_of(const WineRecord& wine) {
  KeyFields keys;
  for (int f = 1; f <= kKeyFields; ++f) keys[f] = wine[f];
  return keys;
}

namespace {

// A wine number that can stand for a record of the file.
bool in_file(int n, int limit) { return n >= 1 && n <= limit; }

// Wine x as its record will be stored: empty fields marked, key fields at full width.
WineRecord as_stored(const WineRecord& wine) {
  WineRecord x = wine;
  mark_empty_fields(x, 1, kInventoryFields);
  for (int f = 1; f <= kKeyFields; ++f) x[f] = padded_key(f, x[f]);
  return x;
}

// Puts x (number w) into the chain of bucket b of index k, setting x's links there.
void link_into_bucket(WineFileSet& files, ChainHeads& heads, int k, int b, int w, WineRecord& x, int limit) {
  int c = heads.head(b);
  if (!in_file(c, limit)) {  // empty bucket (or a head pointing outside the file)
    files.set_chain_head(heads, b, w);
    x.next[k] = x.prev[k] = 0;
    return;
  }
  std::bitset<kMaxWineNumber + 1> passed;
  WineRecord member;
  int before = 0;  // the member passed just before c
  for (;;) {
    files.read_wine(c, member);
    passed.set(c);
    if (goes_before(k, x, member)) {
      // In a sound chain member.prev(k) is `before`; the wine actually passed is the one to
      // rewrite, so a damaged previous link cannot pull x into another chain.
      member.prev[k] = w;
      files.write_header(c, member);
      x.next[k] = c;
      x.prev[k] = before;
      if (before == 0) {
        files.set_chain_head(heads, b, w);
      } else {
        files.read_wine(before, member);
        member.next[k] = w;
        files.write_header(before, member);
      }
      return;
    }
    int next = member.next[k];
    if (next == 0 || !in_file(next, limit) || passed.test(next)) {
      member.next[k] = w;
      files.write_header(c, member);
      x.next[k] = 0;
      x.prev[k] = c;
      return;
    }
    before = c;
    c = next;
  }
}

// What would make the final write fail is refused before any neighbour is touched, so a
// link never stops half-way on bad input.
void check_linkable(int w, const WineRecord& x) {
  if (w < 1 || w > kMaxWineNumber) throw std::out_of_range("wine number " + std::to_string(w) + " outside 1..9999");
  for (int f = 1; f <= kInventoryFields; ++f)
    if (static_cast<int>(x[f].size()) > kFieldWidth[f])
      throw std::length_error("field " + std::to_string(f) + " is longer than its width");
}

}  // namespace

void link_wine(WineFileSet& files, ChainHeads& heads, const ControlSettings& control, int w, WineRecord& wine) {
  WineRecord x = as_stored(wine);
  check_linkable(w, x);
  const int limit = std::max(files.inventory_record_count(), w);
  for (int k = 1; k <= kIndexCount; ++k) {
    if (!control.index_is_on(k)) continue;
    link_into_bucket(files, heads, k, bucket_of(k, x), w, x, limit);
  }
  ++heads.changes;
  x.status = 1;
  x.number = w;
  files.assemble_body(x);
  files.write_header(w, x);
  wine.status = 1;
  wine.number = w;
  wine.next = x.next;
  wine.prev = x.prev;
}

void unlink_wine(WineFileSet& files, ChainHeads& heads, const ControlSettings& control, int w,
                 const KeyFields& old_keys, const WineLinks& links) {
  const int limit = std::max(files.inventory_record_count(), w);
  WineRecord keys;
  for (int f = 1; f <= kKeyFields; ++f) keys[f] = old_keys[f];
  WineRecord neighbour;
  for (int k = 1; k <= kIndexCount; ++k) {
    if (!control.index_is_on(k)) continue;
    int b = bucket_of(k, keys);
    int p = links.prev[k], n = links.next[k];
    if (p == 0) {
      files.set_chain_head(heads, b, n);
    } else if (in_file(p, limit)) {
      files.read_wine(p, neighbour);
      neighbour.next[k] = n;
      files.write_header(p, neighbour);
    }
    if (in_file(n, limit)) {
      files.read_wine(n, neighbour);
      neighbour.prev[k] = p;
      files.write_header(n, neighbour);
    }
  }
  ++heads.changes;
}

}  // namespace corklore
