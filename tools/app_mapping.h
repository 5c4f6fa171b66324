#pragma once
// The exports of other cellar apps read as rows of our own columns. Each app's mapping turns
// a record of its file into the values of our fields (UTF-8, not yet checked) and says where
// each came from, what it changed on the way (a sentinel dropped, a word turned into one of
// our codes, a value cut to fit) and what it could not keep; the import then checks and stores
// the rows as any others.

#include <array>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/csv.h"
#include "tools/value_conventions.h"
#include "tools/wine_csv.h"

namespace corklore {

enum class AppFormat { kAny, kOwn, kCellarTracker, kVivino };

// "cellartracker", "vivino": the names --from takes; kAny for anything else.
AppFormat app_format_named(std::string_view name);

// One wine in our columns, from one record of an app's file (or several: the bottles of one wine).
struct MappedRow {
  csv::Record row;                          // fields 0..42, UTF-8; field 0 unused
  std::array<int, 43> column{};             // the file's column each field came from, 0 for none
  std::array<std::string, 43> column_name;  // as the file's header names it
  std::vector<ValueChange> changes;         // made by the mapping
  std::vector<RowProblem> problems;         // values the mapping could not take

  explicit MappedRow(int line);
  // Sets field f from column `column` of the file.
  void set(int f, std::string value, int column, std::string_view column_name);
  // Records a change the mapping made to field f.
  void changed(int f, ChangeKind kind, std::string given, std::string stored);
  void problem(int f, std::string message);
};

struct AppOptions {
  Conventions conventions{};
  std::istream* notes = nullptr;  // a tasting-notes export to take the latest note of each wine from
  std::string notes_name{};       // how messages name it
};

class AppMapping {
 public:
  virtual ~AppMapping() = default;
  // "CellarTracker Inventory export", as the first line of output names it.
  virtual std::string name() const = 0;
  // Lines that say how values were read, e.g. how the app's scores become ratings.
  virtual std::vector<std::string> notes() const { return {}; }
  // The columns of the file the mapping leaves out, once each, as the header names them.
  const std::vector<std::string>& left_out() const { return left_out_; }
  // One record after the header; rows are appended to `out` as soon as they are complete.
  virtual void take(const csv::Record& record, std::vector<MappedRow>& out) = 0;
  // Rows held back until the end of the file (bottles counted into their wine).
  virtual void finish(std::vector<MappedRow>&) {}
  // How many rows are held back so far.
  virtual std::size_t held() const { return 0; }

 protected:
  std::vector<std::string> left_out_;
};

// The mapping for a file with `header`: the app `from` names, or the one the header shows
// with kAny; nothing for kOwn, or for kAny and a header of our own columns. A header that is
// not the named app's, or a notes file that cannot be read, is a CsvInputError.
std::unique_ptr<AppMapping> app_mapping_for(const csv::Record& header, AppFormat from, const AppOptions& options);

// --- The parts the apps' mappings share ---

// The columns of a header by name (matched as header_key matches them).
class HeaderColumns {
 public:
  explicit HeaderColumns(const csv::Record& header);
  // Position from 1, 0 when absent; the column counts as used.
  int find(std::string_view name);
  bool has(std::string_view name) const;
  // The value of column `name` in `record`, blanks around it dropped; empty when absent.
  std::string value(const csv::Record& record, std::string_view name);
  const std::string& header_name(int column) const { return names_[column - 1]; }
  // The columns never looked up, in file order.
  std::vector<std::string> unused() const;

 private:
  std::vector<std::string> names_, keys_;
  std::vector<bool> used_;
};

// A country's name as our ten characters hold it: NEW ZEALAND as N. ZEALAND, and so on; the
// name itself when it fits or has no short form.
std::string short_country(std::string_view name);
// The short forms, "NEW ZEALAND  N. ZEALAND" a line, for --help.
std::string short_country_table();

// `text` cut to `width` characters at a word boundary (within a word when one word is too
// long); the text itself when it fits.
std::string cut_at_word(std::string_view text, std::size_t width);

// `text` split over fields of `width` characters at word boundaries: the three comments.
// `cut` is set when the text did not fit in `count` fields.
std::vector<std::string> spread_over_fields(std::string_view text, std::size_t width, std::size_t count, bool& cut);

// A score of `scale` points (100 or 5) on our rating scale of 0 to 20, rounded: 92 is 18,
// 4.5 stars 18. Nothing for a text that is no score.
std::optional<std::string> rating_from(std::string_view score, int scale);

// An app's words for a wine's type and colour (Red, White - Sparkling, Rosé, Fortified,
// Sweet/Dessert, Red Wine, ...) as our type, colour code (1 red, 2 white, 3 rose; empty when
// the words do not tell) and a sweetness digit (2, sweet, for a dessert wine; else empty).
struct TypeWords {
  std::string type, colour, sweetness;
};
TypeWords type_from_words(std::string_view type_words, std::string_view colour_words);

// Free text for the comments, which keep letters as typed: a Latin letter the code page
// lacks (ě, ł, ő) as its plain letter (e, l, o), so that a note is not refused for one accent.
std::string with_plain_letters(std::string_view utf8);

// The number of characters of UTF-8 text.
std::size_t characters(std::string_view utf8);

// Sets field f of `row` to `value` cut to the field's width at a word boundary (a cut said in
// the row's changes), from column `column` of the file.
void set_cut(MappedRow& row, int f, std::string value, int column, std::string_view column_name);

}  // namespace corklore
