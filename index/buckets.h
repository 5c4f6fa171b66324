#pragma once
// Bucket keys of the four indexes, the type and country numbers, and day numbers of dates.
//
//   index 1 Appellation/Varietal  buckets   1..130  first two characters of the appellation
//   index 2 Producer              buckets 131..260  the same rule on the producer, plus 130
//   index 3 Type & Country        buckets 261..310  250 + 10 * type + country
//   index 4 Vintage               buckets 311..411  311 before 1931, 312..409 for 1931..2028,
//                                                   410 after 2028, 411 "NV"
//
// Names whose first or second character is not a letter (the forms never make them; other
// programs might) are bucketed so that every bucket stays inside its index and the buckets
// still ascend with the character codes that order each chain:
//   - first character below "A" (digits, blanks, punctuation): the index's first bucket;
//   - first character above "Z" that is not a lower-case letter ("[", "\", "_", codes 123..255)
//     and the empty name: the index's last bucket. A stored empty name is "\" then blanks, so
//     a wine lands in the same bucket whether its name is read back empty or as stored;
//   - such a name has span 0: all names beginning with that character share one bucket;
//   - second character below "A" other than the blank: the letter's first bucket (group A-F);
//     second character above "Z" that is not a lower-case letter: its last bucket (Y-Z).

#include <string_view>

#include "store/wine_record.h"

namespace corklore {

// A character's letter number: code - 64, less 32 more when above 26 ("A" and "a" give 1).
// Meaningful for letters only.
int letter_number(char c);

// Start bucket of a name in index 1 (Appellation) or 2 (Producer), and the span a search walks
// beyond it: BORDEAUX -> 8/0, CHABLIS -> 12/0, "B" or "B ..." -> 6/4, ZZ -> 130/0; index 2
// adds 130.
struct NameBucket {
  int bucket = 0;
  int span = 0;
};
NameBucket name_bucket(int index, std::string_view name);

// Type number 1..5 and country number 1..10 of a Type or Country field: a name of the table
// exactly, or padded with blanks to 9 (type) or 10 (country) characters; anything else is
// OTHER (5 / 10). Case counts: "Spain" is OTHER.
int type_number(std::string_view type);
int country_number(std::string_view country);

// 250 + 10 * type + country.
int type_country_bucket(int type, int country);

// Bucket of a vintage text ("NV" or "NV  " -> 411; else its leading digits as a year) and of a
// year.
int vintage_bucket(std::string_view vintage);
int vintage_year_bucket(double year);

// Bucket of a wine in index 1..4, from its key fields.
int bucket_of(int index, const WineRecord& wine);

// Day number of a date "MM/DD/YY": YY*10000 + MM*100 + DD (each the numeric value of its two
// characters), 0 for a blank date, and 1000000 more below 300101 so that 00..29 come after 99.
// Held at single precision, as dates are compared everywhere.
double day_number(std::string_view date);

}  // namespace corklore
