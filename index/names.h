#pragma once
// Built-in name tables shared by the indexes, the forms, the search and the listing.

#include <array>
#include <string_view>

namespace corklore {

// Type numbers 1..5 and country numbers 1..10 (entry 0 unused).
inline constexpr std::array<std::string_view, 6> kTypeNames = {"", "RED", "WHITE", "ROSE", "SPARKLING", "OTHER"};
inline constexpr std::array<std::string_view, 11> kCountryNames = {
    "", "FRANCE", "USA", "AUSTRALIA", "ITALY", "SPAIN", "GERMANY", "PORTUGAL", "YUGOSLAVIA", "ROMANIA", "OTHER"};

// Orders in which wines are searched, printed and listed.
inline constexpr std::array<std::string_view, 7> kOrderNames = {
    "Record", "Appellation/Varietal", "Producer", "Type & Country", "Vintage", "Record Number", "Marked Records"};

}  // namespace corklore
