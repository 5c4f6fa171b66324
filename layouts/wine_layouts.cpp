#include "layouts/wine_layouts.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "forms/field_layout.h"
#include "forms/tasting_form.h"
#include "forms/vocabulary.h"
#include "layouts/bin_line.h"
#include "layouts/paper_writer.h"

namespace corklore {

namespace {

// Inventory fields on paper: the left column's label at 5 and value at 20, the right column's
// at 35 and 50. Price and Value carry a "$" one column before the value.
constexpr int kLeftLabel = 5, kLeftValue = 20, kRightLabel = 35, kRightValue = 50;

bool is_money(int field) { return field == 9 || field == 10; }

// The lines of the group under way, held until the group is whole so that its length is
// known before it goes to the paper.
class GroupLines : public Printer {
 public:
  void write(std::string_view bytes) override { lines.emplace_back(bytes); }
  void end_job() override {}
  std::vector<std::string> lines;  // one printed line each, its ending included
};

// One layout being printed: the writer, the labels of this wine file, and the group count.
class LayoutPrinter {
 public:
  LayoutPrinter(AppState& state, const PageCheck& page_check)
      : state_(state),
        wine_(state.wine),
        paper_(group_lines_, state.cellar.printer_line_ending),
        labels_(field_labels(state.cellar.control)),
        page_check_(page_check) {}

  // Ends a group of `lines` lines: sends it, counts on the page the lines it printed and runs
  // the page check. When the column rule broke a line for an over-long label, the group is
  // longer than `lines`; the page check is asked for its room first, so that it does not run
  // over the end of the page.
  bool group(int lines) {
    std::vector<std::string> printed = std::move(group_lines_.lines);
    group_lines_.lines.clear();
    const int count = static_cast<int>(printed.size());
    if (count > lines && page_check_ && !page_check_(count)) return false;
    for (const std::string& line : printed) state_.printer.write(line);
    state_.print.page_lines += count;
    return !page_check_ || page_check_(0);
  }

  bool heading() {
    paper_.line(heading_line(wine_, state_.print.print_wine_number));
    paper_.end_line();
    return group(2);
  }

  bool inventory() {
    paper_.at(5, "A ").text(wine_[4]).text(" from ").text(wine_[6]).text(", ").text(wine_[5]);
    paper_.end_line();
    if (!group(1)) return false;

    left(7);
    paper_.end_line();
    left(8);
    right(9);
    paper_.end_line();
    left(10);
    right(11);
    paper_.end_line();
    if (!group(3)) return false;

    for (int field : {12, 13, 14}) {
      left(field);
      paper_.end_line();
    }
    if (!group(3)) return false;

    left(15);
    right(16);
    paper_.end_line();
    left(17);
    right(18);
    paper_.end_line();
    paper_.at(kLeftLabel, labels_[19]).at(kLeftValue, descriptor_word(19, wine_[19]));
    paper_.end_line();
    return group(3);
  }

  bool separator() {
    paper_.end_line();
    return group(1);
  }

  bool tasting() {
    paper_.at(5, "Tasting ").text(labels_[20]).text(" ").text(wine_[20]);
    tasting_field(21);
    paper_.end_line();
    if (!group(1)) return false;

    if (!titled_lines("Appearance", {{22, 23}, {24, 0}})) return false;
    if (!titled_lines("Bouquet", {{25, 26}})) return false;
    if (!titled_lines("Taste", {{27, 28}, {29, 30}, {31, 32}, {33, 34}})) return false;

    paper_.at(5, "Comments");
    paper_.end_line();
    for (int field : {35, 36, 37}) {
      tasting_field(field);
      paper_.end_line();
    }
    if (!group(4)) return false;

    const int total = score_total(wine_);
    paper_.at(5, "Rating (0 - 20): ").text(total == 0 ? "" : score_total_text(wine_));
    paper_.end_line();
    tasting_field(38);
    tasting_field(39);
    paper_.end_line();
    tasting_field(40);
    tasting_field(41);
    paper_.end_line();
    return group(3);
  }

  bool blank_tasting() {
    paper_.at(5, "Tasting ").text(labels_[20]).at(35, "Breathing Time:");
    paper_.end_line();
    paper_.at(5, "Appearance");
    paper_.end_line();
    if (!group(2)) return false;
    for (int field : {22, 23, 24})
      if (!choice_block(field)) return false;

    if (!title_line("Bouquet")) return false;
    for (int field : {25, 26})
      if (!choice_block(field)) return false;

    if (!title_line("Taste")) return false;
    for (int field = 27; field <= 33; ++field)
      if (!choice_block(field)) return false;

    paper_.at(5, labels_[34]);
    paper_.end_line();
    if (!group(1)) return false;
    paper_.at(5, "Rating").at(31, "Comments:");
    paper_.end_line();
    if (!group(1)) return false;
    for (int field = 38; field <= 41; ++field) {
      paper_.at(7, labels_[field]);
      paper_.end_line();
      if (!group(1)) return false;
    }
    paper_.at(9, "Total (0 - 20):");
    paper_.end_line();
    return group(1);
  }

  bool blank_form_alone() {
    paper_.empty_lines(2);
    return group(2) && blank_tasting();
  }

  bool bin() {
    paper_.line(bin_line(wine_));
    return group(1);
  }

 private:
  struct FieldPair {
    int left, right;  // right 0: the left field alone
  };

  void inventory_value(int field, int value_col) {
    const std::string& value = wine_[field];
    if (!is_money(field)) {
      paper_.at(value_col, value);
    } else if (!value.empty()) {
      paper_.at(value_col - 1, "$").text(value);
    }
  }
  void left(int field) {
    paper_.at(kLeftLabel, labels_[field]);
    inventory_value(field, kLeftValue);
  }
  void right(int field) {
    paper_.at(kRightLabel, labels_[field]);
    inventory_value(field, kRightValue);
  }

  // A tasting field: its label at its label column, its value at its entry column minus 4;
  // the descriptors print their word.
  void tasting_field(int field) {
    const FieldLayout& f = field_layout(field);
    paper_.at(f.label_col, labels_[field]);
    if (has_vocabulary(field)) {
      paper_.at(f.entry_col - 4, descriptor_word(field, wine_[field], wine_[42]));
    } else {
      paper_.at(f.entry_col - 4, wine_[field]);
    }
  }

  bool titled_lines(std::string_view title, std::initializer_list<FieldPair> pairs) {
    paper_.at(5, title);
    paper_.end_line();
    for (const FieldPair& pair : pairs) {
      tasting_field(pair.left);
      if (pair.right != 0) tasting_field(pair.right);
      paper_.end_line();
    }
    return group(1 + static_cast<int>(pairs.size()));
  }

  bool title_line(std::string_view title) {
    paper_.at(5, title);
    paper_.end_line();
    return group(1);
  }

  // Two lines: the label at 7 and choices 1-3 from column 19, then choices 4 on from 19.
  bool choice_block(int field) {
    const Vocabulary words = vocabulary_for(field, wine_[42]);
    paper_.at(7, labels_[field]).at(19);
    for (int n = 1; n <= words.count(); ++n) {
      if (n == 4) {
        paper_.end_line();
        paper_.at(19);
      }
      paper_.text("(").text(std::to_string(n)).text(")").text(words.word(n));
      if (n < words.count()) paper_.text(", ");
    }
    paper_.end_line();
    return group(2);
  }

  AppState& state_;
  const WineRecord& wine_;
  GroupLines group_lines_;
  PaperWriter paper_;
  std::array<std::string, 43> labels_;
  const PageCheck& page_check_;
};

}  // namespace

int layout_line_count(int layout) {
  switch (layout) {
    case 1: return 12;
    case 2: return 20;
    case 3: return 31;
    case 4: return 37;
    case 5: return 48;
    case 6: return 1;
    case kBlankFormLayout: return 37;
    default: return 0;
  }
}

bool print_layout(AppState& state, int layout, const PageCheck& page_check) {
  LayoutPrinter p(state, page_check);
  switch (layout) {
    case 1: return p.heading() && p.inventory();
    case 2: return p.heading() && p.tasting();
    case 3: return p.heading() && p.inventory() && p.separator() && p.tasting();
    case 4: return p.heading() && p.blank_tasting();
    case 5: return p.heading() && p.inventory() && p.separator() && p.blank_tasting();
    case 6: return p.bin();
    case kBlankFormLayout: return p.blank_form_alone();
    default: throw std::invalid_argument("no print layout " + std::to_string(layout));
  }
}

std::string heading_line(const WineRecord& wine, bool with_number) {
  std::string line = "    " + wine[1] + "  " + wine[2] + " " + wine[3];
  if (with_number) line += "  #" + std::to_string(wine.number);
  return line;
}

}  // namespace corklore
