#pragma once
// The order inside a chain. Each index compares a list of key fields, at their stored widths,
// by character code (upper case before lower case, a blank before every printable character):
//   index 1  Appellation, Producer, Vintage
//   index 2  Producer, Type, Appellation, Vintage
//   index 3  Region, Appellation, Producer, Vintage   (the bucket already fixes type, country)
//   index 4  Vintage, Appellation, Producer
// A wine being linked goes before the first chain member whose listed fields are equal or
// greater, so among equals the most recently linked comes first.

#include <span>
#include <string>

#include "store/wine_record.h"

namespace corklore {

// The key fields index 1..4 compares, most significant first.
std::span<const int> chain_key_fields(int index);

// <0, 0 or >0 as a's listed fields compare with b's.
int compare_chain_keys(int index, const WineRecord& a, const WineRecord& b);

// True when wine x, being linked, goes before wine c already in the chain: x's listed fields
// are less than or equal to c's.
bool goes_before(int index, const WineRecord& x, const WineRecord& c);

// A key field padded on the right with blanks to its stored width, as chains compare it.
std::string padded_key(int field, const std::string& value);

}  // namespace corklore
