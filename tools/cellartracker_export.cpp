/*
 * Turns the rows of three export layouts into rows of our fields, noting on a row what was altered
 * and what is wrong with it. The header is checked first and picks the layout when the mapping is
 * built; the notes file, if given, is read whole at that moment and later joined to the wines by
 * iWine. The caller then feeds records to take(), which hands list rows straight on but holds
 * bottle rows, grouped by wine and bin. finish() must follow the last record, because the held
 * wines and their counts come out only there.
 */
#include "tools/cellartracker_export.h"

#include <map>

#include "store/record_layout.h"
#include "tools/text_input.h"

namespace corklore {
namespace {

using namespace field;

// The latest tasting note of one wine.
struct Note {
  // Empty for a date that could not be read, which sorts before any dated note.
  std::string sort_key;  // YYYYMMDD, for "latest"
  std::string date;      // as the notes file writes it
  std::string rating;    // 100-point score
  std::string text;
  int line = 0;
};

// Works by position, so it needs two-digit months and days with one separator after each. 03/15/29
// becomes 20290315 and 03/15/30 becomes 19300315; both compare correctly as plain strings. Text
// under 8 characters gives an empty key.
std::string sort_key_of(const std::string& mm_dd_yyyy) {
  // MM/DD/YYYY (or MM/DD/YY, read 1930-2029 as the dates are) as YYYYMMDD.
  if (mm_dd_yyyy.size() < 8) return {};
  std::string year = mm_dd_yyyy.substr(6);
  if (year.size() == 2) year = (year < "30" ? "20" : "19") + year;
  return year + mm_dd_yyyy.substr(0, 2) + mm_dd_yyyy.substr(3, 2);
}

bool is_unknown(std::string_view v) { return v == "Unknown" || v == "unknown"; }

// Keeps one note for each iWine value. Without a notes option, or with a file that has no header
// row, the map is empty and the wines are mapped without notes. A syntax error is thrown again
// with the notes file's name, so that it is not taken for an error in the wine list.
std::map<std::string, Note> read_notes(const AppOptions& options) {
  std::map<std::string, Note> notes;
  if (!options.notes) return notes;
  TextInput text(*options.notes);
  csv::Reader reader([&](std::string& out) { return text.read(out); }, 0);
  csv::Record record;
  try {
    if (!reader.next(record)) return notes;
    HeaderColumns columns(record);
    if (!columns.has("iWine") || !columns.has("TastingNotes"))
      throw CsvInputError(record.line, 0, "",
                          options.notes_name +
                              " is no CellarTracker Notes export (it needs "
                              "the columns iWine, TastingDate, Rating and TastingNotes)");
    while (reader.next(record)) {
      if (is_blank_row(record)) continue;
      Note note;
      note.line = record.line;
      note.date = decode_html_entities(columns.value(record, "TastingDate"));
      std::string problem;
      // An unreadable date does not reject the note: the key stays empty, the problem text goes no
      // further, and map() still passes the date on as written.
      if (auto d = date_in_file(note.date, options.conventions, problem)) note.sort_key = sort_key_of(*d);
      note.rating = columns.value(record, "Rating");
      note.text = decode_html_entities(columns.value(record, "TastingNotes"));
      const std::string wine = columns.value(record, "iWine");
      auto [at, added] = notes.try_emplace(wine, note);
      // try_emplace copied the note, so it is still whole here and can be moved. With >= the later
      // row wins between equal dates, and also between two notes without a readable date.
      if (!added && note.sort_key >= at->second.sort_key) at->second = std::move(note);
    }
  } catch (const csv::SyntaxError& e) {
    throw CsvInputError(e.line, e.column, "", options.notes_name + ": " + e.what());
  }
  return notes;
}

enum class Kind { kList, kInventory, kMyCellar };

class CellarTrackerMapping : public AppMapping {
 public:
  CellarTrackerMapping(const csv::Record& header, const AppOptions& options)
      : columns_(header), options_(options), notes_(read_notes(options)), width_(header.fields.size()) {
    // Barcode is tested first, so a header with both Barcode and TotalQuantity counts as an
    // Inventory. A header with neither is taken as a List.
    kind_ = columns_.has("Barcode") ? Kind::kInventory : columns_.has("TotalQuantity") ? Kind::kMyCellar : Kind::kList;
    // Every column the mapping reads, looked up once so that the rest can be named.
    for (std::string_view name :
         {"iWine", "Appellation", "Varietal",  "MasterVarietal", "Producer",  "Vintage",      "Type",
          "Color", "Category",    "Country",   "Region",         "SubRegion", "StoreName",    "PurchaseDate",
          "Price", "MyValue",     "Valuation", "Value",          "Bin",       "BeginConsume", "EndConsume",
          "MY"})
      columns_.find(name);
    // An Inventory's bottles are counted from its rows, so a Quantity column is not looked up
    // there. This lookup has to come before unused() below, or the column would be named as left
    // out although map() reads it.
    if (kind_ != Kind::kInventory) columns_.find("Quantity");
    left_out_ = columns_.unused();
  }

  std::string name() const override {
    switch (kind_) {
      case Kind::kList: return "CellarTracker List export";
      case Kind::kInventory: return "CellarTracker Inventory export";
      case Kind::kMyCellar: return "CellarTracker My Cellar export";
    }
    return "";
  }

  std::vector<std::string> notes() const override {
    std::vector<std::string> out{"ratings: CellarTracker's 100-point scores on our 0-20 scale, points / 5 (92 is 18)"};
    if (options_.notes)
      out.push_back("tasting notes: the latest note of each wine from " + options_.notes_name + ", " +
                    std::to_string(notes_.size()) + (notes_.size() == 1 ? " wine" : " wines") + " with notes");
    return out;
  }

  // A list row is complete by itself and goes out at once. A bottle row has to wait, because its
  // wine's quantity is known only after the last row.
  void take(const csv::Record& record, std::vector<MappedRow>& out) override {
    if (kind_ != Kind::kInventory) {
      out.push_back(map(record));
      return;
    }
    // One wine per distinct wine and bin; its bottles are counted.
    const std::string key = value(record, "iWine") + '\t' + value(record, "Bin");
    // The size of held_ is the index a new wine will get; for a known key it is ignored and the
    // old index comes back. Three bottles of wine 12 in bin A and one in bin B give the indexes 0
    // and 1 and the counts 3 and 1. Only the first bottle's row is mapped, the others just add to
    // the count.
    const auto [at, added] = wine_of_bottle_.try_emplace(key, held_.size());
    if (added) {
      held_.push_back(map(record));
      bottles_.push_back(0);
    }
    ++bottles_[at->second];
  }

  std::size_t held() const override { return held_.size(); }

  // Sends the wines out in the order of their first bottles. The quantity is set here because
  // map() leaves it alone for an Inventory; column 0 and an empty name go with it, as no single
  // cell holds the count.
  void finish(std::vector<MappedRow>& out) override {
    for (std::size_t k = 0; k < held_.size(); ++k) {
      held_[k].set(kQuantity, std::to_string(bottles_[k]), 0, "");
      out.push_back(std::move(held_[k]));
    }
    held_.clear();
  }

 private:
  // Cells that become text go through here, so that character references are decoded before a
  // value is compared, shortened or cut.
  std::string value(const csv::Record& record, std::string_view name) {
    return decode_html_entities(columns_.value(record, name));
  }

  // The value of the first of `names` that is neither empty nor "Unknown", with its column.
  std::pair<std::string, std::string_view> first_known(const csv::Record& record,
                                                       std::initializer_list<std::string_view> names) {
    // When no column has a known value, the first name is returned with the empty text, so the
    // field is still tied to the preferred column.
    for (auto n : names) {
      std::string v = value(record, n);
      if (!v.empty() && !is_unknown(v)) return {std::move(v), n};
    }
    return {"", *names.begin()};
  }

  // Field f from column `name`, "Unknown" dropped (and said), cut to fit (and said).
  void put(MappedRow& row, int f, std::string_view name, std::string v) {
    const int at = columns_.find(name);
    if (is_unknown(v)) {
      row.set(f, "", at, name);
      row.changed(f, ChangeKind::kSentinel, v, "");
      return;
    }
    set_cut(row, f, std::move(v), at, name);
  }

  // A zero is emptied because the amount fields take only amounts above 0. "0.00" ends as an empty
  // field with a recorded change, while "12.50" stays as set on the first line.
  void put_amount(MappedRow& row, int f, std::string_view name, const std::string& v) {
    row.set(f, v, columns_.find(name), name);
    if (v == "0" || v == "0.00" || v == "0,00" || v == "0.0") {
      row.set(f, "", columns_.find(name), name);
      row.changed(f, ChangeKind::kSentinel, v, "");
    }
  }

  // The end year 9999 means no limit and would otherwise be stored as a real year, so it is
  // emptied like "Unknown" and the change is recorded.
  void put_year(MappedRow& row, int f, std::string_view name, const std::string& v) {
    row.set(f, v, columns_.find(name), name);
    if (v == "9999" || is_unknown(v)) {
      row.set(f, "", columns_.find(name), name);
      row.changed(f, ChangeKind::kSentinel, v, "");
    }
  }

  MappedRow map(const csv::Record& record) {
    MappedRow row(record.line);
    // With a value too many or too few, the cells can no longer be matched to their columns, so
    // the row carries only this problem and no fields.
    if (record.fields.size() != columns_count()) {
      row.problem(0, "the row has " + std::to_string(record.fields.size()) + " values; the header has " +
                         std::to_string(columns_count()) + " columns");
      return row;
    }
    // Appellation, else the varietal where the appellation is unknown.
    const auto [appellation, from] = first_known(record, {"Appellation", "Varietal", "MasterVarietal"});
    // With Appellation "Unknown" and Varietal "Merlot", the field becomes "Merlot" and the change
    // below reads "Merlot (the Varietal)". If all three are unknown, `from` is Appellation again
    // and the field is set empty without that change.
    put(row, kAppellation, from, appellation);
    if (from != "Appellation" && !appellation.empty())
      row.changed(kAppellation, ChangeKind::kSentinel, value(record, "Appellation"),
                  appellation + " (the " + std::string(from) + ")");
    put(row, kProducer, "Producer", value(record, "Producer"));

    const std::string vintage = value(record, "Vintage");
    row.set(kVintage, vintage, columns_.find("Vintage"), "Vintage");
    if (vintage == "1001") {
      row.set(kVintage, "NV", columns_.find("Vintage"), "Vintage");
      row.changed(kVintage, ChangeKind::kSentinel, vintage, "NV");
    }

    const std::string type_words = value(record, "Type");
    std::string colour_words = value(record, "Color") + " " + value(record, "Category");
    const TypeWords type = type_from_words(type_words, colour_words);
    row.set(kType, type.type, columns_.find("Type"), "Type");
    row.set(kColourCode, type.colour, columns_.find("Type"), "Type");
    // Both gaps are reported on the type field, since type and colour are drawn from the same
    // words. Sweetness is stored only when both are known.
    if (type.type.empty()) {
      row.problem(kType, "\"" + shown_in_message(type_words) +
                             "\" tells none of our types (red, white, rose, "
                             "sparkling, other)");
    } else if (type.colour.empty()) {
      row.problem(kType, "\"" + shown_in_message(type_words) +
                             "\" does not tell the wine's colour (red, white or "
                             "rose), which a " +
                             type.type + " wine needs");
    } else {
      std::string stored = type.type + ", colour " + type.colour;
      if (!type.sweetness.empty()) {
        stored += ", sweetness " + type.sweetness + " (sweet)";
        row.set(kSweetness, type.sweetness, columns_.find("Type"), "Type");
      }
      // A change is recorded only when the words differ from the stored type after header_key, or
      // when a sweetness was drawn from them as well.
      if (header_key(type_words) != header_key(type.type) || !type.sweetness.empty())
        row.changed(kType, ChangeKind::kWord, type_words, stored);
    }

    const std::string country = value(record, "Country");
    const std::string short_form = short_country(country);
    put(row, kCountry, "Country", short_form);
    if (short_form != country) row.changed(kCountry, ChangeKind::kWord, country, short_form);
    const auto [region, region_from] = first_known(record, {"Region", "SubRegion"});
    put(row, kRegion, region_from, region);

    if (columns_.has("StoreName")) put(row, kVendor, "StoreName", value(record, "StoreName"));
    if (columns_.has("PurchaseDate")) {
      const std::string date = value(record, "PurchaseDate");
      row.set(kPurchaseDate, is_unknown(date) ? "" : date, columns_.find("PurchaseDate"), "PurchaseDate");
    }
    put_amount(row, kPrice, "Price", value(record, "Price"));
    const auto [worth, worth_from] = first_known(record, {"MyValue", "Valuation", "Value"});
    if (!worth.empty()) put_amount(row, kValue, worth_from, worth);
    if (kind_ != Kind::kInventory) row.set(kQuantity, value(record, "Quantity"), columns_.find("Quantity"), "Quantity");
    if (columns_.has("Bin")) put(row, kBin, "Bin", value(record, "Bin"));
    put_year(row, kYearReady, "BeginConsume", value(record, "BeginConsume"));
    put_year(row, kDrinkBy, "EndConsume", value(record, "EndConsume"));

    // The owner's score in MY comes first; a note's rating is used only where MY is empty.
    // score_from remembers the choice for the source named below.
    std::string score = value(record, "MY");
    std::string_view score_from = "MY";
    const auto note = notes_.find(value(record, "iWine"));
    if (note != notes_.end()) {
      const Note& n = note->second;
      // Column 0 says that the value is not from the wine list; the name then carries the place
      // instead, such as "notes.csv:12 TastingDate".
      row.set(kTastingDate, n.date, 0, options_.notes_name + ":" + std::to_string(n.line) + " TastingDate");
      bool cut = false;
      const std::string plain = with_plain_letters(n.text);
      // The text is shared out over three fields, each taken to be as wide as the first. The loop
      // below relies on their field numbers following one another.
      const auto comments = spread_over_fields(plain, static_cast<std::size_t>(kFieldWidth[kComment1]), 3, cut);
      for (std::size_t k = 0; k < comments.size(); ++k)
        row.set(kComment1 + static_cast<int>(k), comments[k], 0,
                options_.notes_name + ":" + std::to_string(n.line) + " TastingNotes");
      if (plain != n.text && !comments.empty()) row.changed(kComment1, ChangeKind::kLetters, n.text, plain);
      if (cut) row.changed(kComment3, ChangeKind::kCut, n.text, comments.back() + " (the note's end left out)");
      if (score.empty() && !n.rating.empty()) {
        score = n.rating;
        score_from = "Rating";
      }
    }
    if (!score.empty()) {
      // A score from a note has column 0, and its name is built from the note's line. Such a score
      // exists only if the note was found, so following the iterator is valid in that case.
      const int at = score_from == "MY" ? columns_.find("MY") : 0;
      const std::string name = at ? std::string(score_from)
                                  : options_.notes_name + ":" + std::to_string(note->second.line) + " Rating";
      // A score of 92 is stored as 18, and the conversion is recorded. A score that cannot be
      // converted leaves the rating empty with a problem on it, and the rest of the row is kept.
      if (auto rating = rating_from(score, 100)) {
        row.set(kRating, *rating, at, name);
        row.changed(kRating, ChangeKind::kWord, score + " points", *rating + " of 20");
      } else {
        row.set(kRating, "", at, name);
        row.problem(kRating, "\"" + shown_in_message(score) + "\" is no score of 1 to 100 points");
      }
    }
    return row;
  }

  std::size_t columns_count() const { return width_; }

  HeaderColumns columns_;
  // A reference, so the caller's options must outlive the mapping; map() and notes() still read
  // notes_name from it.
  const AppOptions& options_;
  std::map<std::string, Note> notes_;
  Kind kind_ = Kind::kList;
  std::size_t width_;
  // Maps wine and bin to an index shared by held_ and bottles_, which therefore have to grow
  // together.
  std::map<std::string, std::size_t> wine_of_bottle_;
  std::vector<MappedRow> held_;
  std::vector<int> bottles_;
};

}  // namespace

bool is_cellartracker_header(const csv::Record& header) {
  const HeaderColumns columns(header);
  return columns.has("iWine") && columns.has("Wine") && columns.has("Vintage");
}

std::unique_ptr<AppMapping> cellartracker_mapping(const csv::Record& header, const AppOptions& options) {
  const HeaderColumns columns(header);
  // Tested before the general check, so that someone who gives the notes file as the wine list is
  // told how to pass it.
  if (columns.has("TastingNotes") && !columns.has("Quantity") && !columns.has("Barcode"))
    throw CsvInputError(header.line, 0, "",
                        "this is a CellarTracker Notes export: give it with --notes beside the "
                        "List or Inventory export of the wines");
  if (!columns.has("iWine") || !columns.has("Vintage") || !columns.has("Producer"))
    throw CsvInputError(header.line, 0, "",
                        "the header is no CellarTracker export's (it needs the columns iWine, "
                        "Vintage, Producer, ...)");
  return std::make_unique<CellarTrackerMapping>(header, options);
}

}  // namespace corklore
