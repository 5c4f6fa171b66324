#pragma once
// Small wine file sets for tests and benchmarks: an empty set made with the store's own
// operations, and wines with chosen key fields.

#include <string>

#include "platform/disk.h"
#include "store/control_file.h"
#include "store/control_settings.h"
#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "store/wine_record.h"

namespace corklore::test {

// Writes the control file of `settings` for base name `base` in `dir`; the record files are
// made empty when the set is opened (and empty files read as zeroed chain heads).
inline void create_empty_wine_file(Disk& disk, const std::string& dir, const std::string& base,
                                   const ControlSettings& settings = ControlSettings{}) {
  ControlSettings s = settings;
  if (s.title.empty()) s.title = base;
  disk.write_lines(dir, base + ".WNA", format_control_lines(s));
}

// A wine with the six key fields given and plain values in the others.
inline WineRecord make_wine(const std::string& appellation, const std::string& producer,
                            const std::string& vintage = "1985", const std::string& type = "RED",
                            const std::string& country = "FRANCE", const std::string& region = "") {
  WineRecord wine;
  wine[field::kAppellation] = appellation;
  wine[field::kProducer] = producer;
  wine[field::kVintage] = vintage;
  wine[field::kType] = type;
  wine[field::kCountry] = country;
  wine[field::kRegion] = region;
  wine[field::kVendor] = "CORNER SHOP";
  wine[field::kPurchaseDate] = "03/15/88";
  wine[field::kPrice] = "12.50";
  wine[field::kQuantity] = "6";
  wine[field::kBin] = "A1";
  wine[field::kColourCode] = "1";
  return wine;
}

}  // namespace corklore::test
