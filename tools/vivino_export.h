#pragma once
// Vivino's full_wine_list.csv: one row per wine scanned or rated, with the user's rating of
// one to five stars, review and personal note, read as rows of our columns.

#include <memory>

#include "tools/app_mapping.h"

namespace corklore {

// True for a header of the wine list (Winery and Wine name among its columns).
bool is_vivino_header(const csv::Record& header);

std::unique_ptr<AppMapping> vivino_mapping(const csv::Record& header, const AppOptions& options);

}  // namespace corklore
