/*
 * Writes the top of a printed run through PaperWriter. print_run_heading leaves its line
 * uncounted; print_criteria_block adds that line to its own count, so it has to follow the
 * heading.
 */
#include "print/run_heading.h"

#include <string>

#include "forms/field_layout.h"
#include "index/names.h"
#include "layouts/paper_writer.h"
#include "store/record_layout.h"

namespace corklore {

std::string run_heading_text(const AppState& state, int order) {
  return "File: " + std::string(state.cellar.control.shown_title()) + " -- Printed in " +
         std::string(kOrderNames[order]) + " order.  -- Date: " + state.today;
}

void print_run_heading(AppState& state, int order) {
  PaperWriter paper(state);
  paper.at(5, run_heading_text(state, order)).end_line();
}

void print_criteria_block(AppState& state, const Criteria& criteria) {
  PaperWriter paper(state);
  paper.at(5, "Record Selection Criteria").end_line();
  paper.at(5, std::string(55, '-')).end_line();
  // The heading line, the block's title and the dashes. With two criteria the page count grows by
  // 3 + 2 + 2 = 7.
  state.print.page_lines += 3;
  for (int f = 1; f <= kInventoryFields; ++f) {
    if (criteria.text[f].empty()) continue;
    paper.at(5, field_label(state.cellar.control, f)).at(25, criteria.text[f]).end_line();
    state.print.page_lines += 1;
  }
  paper.empty_lines(2);
  state.print.page_lines += 2;
}

}  // namespace corklore
