/*
 * Turns the rows of a Vivino wine list in CSV into rows of our own record fields. The factory
 * checks the header and builds a mapping, which looks up its columns once and then makes one row
 * of each record it is given. Values are set together with the column they came from, and
 * alterations are noted beside them. A value that cannot be read becomes a problem on its row, and
 * the mapping goes on with the next field. Between records the mapping keeps only the column
 * lookup and the header's width.
 */
#include "tools/vivino_export.h"

#include "store/record_layout.h"

namespace corklore {
namespace {

using namespace field;

// The years of a drinking window such as "2024 - 2030" (or a single year, the last to drink).
std::vector<std::string> years_in(std::string_view text) {
  std::vector<std::string> years;
  // `j` runs to the end of a row of digits, and only rows of exactly four count, so "20245" gives
  // no year. Where no digit stands, `i` moves on by one, which keeps the loop going.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j - i == 4) years.emplace_back(text.substr(i, 4));
    i = j == i ? i + 1 : j;
  }
  return years;
}

class VivinoMapping : public AppMapping {
 public:
  // The lookups come before unused(), which then tells the columns nobody asked for. A column
  // newly read in take() belongs in this list too, or it would be reported as left out.
  explicit VivinoMapping(const csv::Record& header) : columns_(header), width_(header.fields.size()) {
    for (std::string_view name : {"Winery", "Wine name", "Vintage", "Region", "Country", "Your rating", "Your review",
                                  "Personal Note", "Wine type", "Drinking Window", "Scan date"})
      columns_.find(name);
    left_out_ = columns_.unused();
  }

  std::string name() const override { return "Vivino wine list"; }
  std::vector<std::string> notes() const override {
    return {"ratings: Vivino's one to five stars on our 0-20 scale, stars x 4 (4.5 is 18)"};
  }

  // Appends exactly one row for each record, also for one with problems.
  void take(const csv::Record& record, std::vector<MappedRow>& out) override {
    MappedRow row(record.line);
    // With a wrong number of values there is no telling which column each belongs to, so none of
    // them is read.
    if (record.fields.size() != width_) {
      row.problem(0, "the row has " + std::to_string(record.fields.size()) + " values; the header has " +
                         std::to_string(width_) + " columns");
      out.push_back(std::move(row));
      return;
    }
    // The region names the wine's place: our appellation and region both.
    std::string region = value(record, "Region");
    std::string_view region_from = "Region";
    // An empty region lets the wine's name serve as the appellation, and `region_from` changes
    // along with it so that the row names the right source column. Our region field is still set
    // from the region alone.
    if (region.empty()) region = value(record, "Wine name"), region_from = "Wine name";
    set_cut(row, kAppellation, region, columns_.find(region_from), region_from);
    set_cut(row, kRegion, value(record, "Region"), columns_.find("Region"), "Region");
    set_cut(row, kProducer, value(record, "Winery"), columns_.find("Winery"), "Winery");

    const std::string vintage = value(record, "Vintage");
    row.set(kVintage, vintage, columns_.find("Vintage"), "Vintage");
    // A blank, a zero and the spellings of "no vintage" replace the value just set by NV; the note
    // keeps what the file said.
    if (vintage.empty() || vintage == "N.V." || vintage == "n.v." || vintage == "NV" || vintage == "0") {
      row.set(kVintage, "NV", columns_.find("Vintage"), "Vintage");
      row.changed(kVintage, ChangeKind::kSentinel, vintage, "NV");
    }

    const std::string words = value(record, "Wine type");
    TypeWords type = type_from_words(words, "");
    row.set(kType, type.type, columns_.find("Wine type"), "Wine type");
    // Sparkling and dessert wines are white unless their type says otherwise.
    if (!type.type.empty() && type.type != "OTHER" && type.colour.empty()) type.colour = "2";
    // After the default above, a known type can lack a colour only if it is OTHER, so the second
    // branch speaks of those wines alone. Type and colour are tested before the colour code is
    // set.
    if (type.type.empty()) {
      row.problem(kType, "\"" + shown_in_message(words) +
                             "\" tells none of our types (red, white, rose, "
                             "sparkling, other)");
    } else if (type.colour.empty()) {
      row.problem(kType, "\"" + shown_in_message(words) +
                             "\" does not tell the wine's colour (red, white or rose), "
                             "which a " +
                             type.type + " wine needs");
    } else {
      row.set(kColourCode, type.colour, columns_.find("Wine type"), "Wine type");
      std::string stored = type.type + ", colour " + type.colour;
      if (!type.sweetness.empty()) {
        stored += ", sweetness " + type.sweetness + " (sweet)";
        row.set(kSweetness, type.sweetness, columns_.find("Wine type"), "Wine type");
      }
      // No change is noted when the file's words already match the type by header_key, unless a
      // sweetness was drawn from them as well.
      if (header_key(words) != header_key(type.type) || !type.sweetness.empty())
        row.changed(kType, ChangeKind::kWord, words, stored);
    }

    const std::string country = value(record, "Country");
    const std::string short_form = short_country(country);
    set_cut(row, kCountry, short_form, columns_.find("Country"), "Country");
    if (short_form != country) row.changed(kCountry, ChangeKind::kWord, country, short_form);

    const std::string window = value(record, "Drinking Window");
    const auto years = years_in(window);
    // "2024 - 2030" sets both fields, a lone "2030" only the year to drink by. With more than two
    // years, the first and the last are taken.
    if (years.size() >= 2) row.set(kYearReady, years[0], columns_.find("Drinking Window"), "Drinking Window");
    if (!years.empty()) row.set(kDrinkBy, years.back(), columns_.find("Drinking Window"), "Drinking Window");

    // Blank and 0 both count as not rated: the field is not set and no problem is raised.
    if (const std::string stars = value(record, "Your rating"); !stars.empty() && stars != "0") {
      if (auto rating = rating_from(stars, 5)) {
        row.set(kRating, *rating, columns_.find("Your rating"), "Your rating");
        row.changed(kRating, ChangeKind::kWord, stars + " stars", *rating + " of 20");
      } else {
        row.set(kRating, "", columns_.find("Your rating"), "Your rating");
        row.problem(kRating, "\"" + shown_in_message(stars) + "\" is no rating of one to five stars");
      }
    }
    row.set(kTastingDate, value(record, "Scan date"), columns_.find("Scan date"), "Scan date");

    std::string text = value(record, "Your review");
    // The personal note follows the review after one blank, or stands alone if there is no review.
    if (const std::string note = value(record, "Personal Note"); !note.empty())
      text += (text.empty() ? "" : " ") + note;
    bool cut = false;
    // Letters are replaced before the text is spread, so the field width is measured on what is
    // stored and not on the original.
    const std::string plain = with_plain_letters(text);
    const auto comments = spread_over_fields(plain, static_cast<std::size_t>(kFieldWidth[kComment1]), 3, cut);
    // Relies on the three comment fields having consecutive numbers. "Your review" is named as the
    // source even for words from the personal note.
    for (std::size_t k = 0; k < comments.size(); ++k)
      row.set(kComment1 + static_cast<int>(k), comments[k], columns_.find("Your review"), "Your review");
    if (plain != text && !comments.empty()) row.changed(kComment1, ChangeKind::kLetters, text, plain);
    if (cut) row.changed(kComment3, ChangeKind::kCut, text, comments.back() + " (the review's end left out)");
    out.push_back(std::move(row));
  }

 private:
  // Each column read in take() passes through here, so comparisons and lookups see "&" and not
  // "&amp;".
  std::string value(const csv::Record& record, std::string_view name) {
    return decode_html_entities(columns_.value(record, name));
  }

  HeaderColumns columns_;
  std::size_t width_;
};

}  // namespace

// These two columns alone decide; the others named in the error message below are not tested.
bool is_vivino_header(const csv::Record& header) {
  const HeaderColumns columns(header);
  return columns.has("Winery") && columns.has("Wine name");
}

std::unique_ptr<AppMapping> vivino_mapping(const csv::Record& header, const AppOptions&) {
  // Tested before anything is built, so a mapping exists only for a header with both columns. The
  // error carries the header's own line.
  if (!is_vivino_header(header))
    throw CsvInputError(header.line, 0, "",
                        "the header is no Vivino wine list's (it needs the columns Winery, "
                        "Wine name, Vintage, Region, Country, ...)");
  return std::make_unique<VivinoMapping>(header);
}

}  // namespace corklore
