// What the terminal renderer sends: the bytes and time for one keystroke's change on a typical
// form screen (a typed letter and a Backspace apart), for a frame with nothing changed, and for
// a whole redraw. "bytes" is the output of one render.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "platform/renderer.h"
#include "platform/screen.h"

namespace corklore {
namespace {

const Attr kNormal = Attr::of(15, 1);
const Attr kHeading = Attr::of(14, 1);
const Attr kBright = Attr::of(15, 1);
const Attr kAlert = Attr::of(20, 7);

void put_text(Screen& s, int row, int col, std::string_view text, Attr attr) {
  for (unsigned char c : text) s.put(row, col++, c, attr);
}

// A framed form: a double-line box, a heading, nineteen labelled fields (some filled in) in two
// columns, a prompt line, and the cursor in the field being typed into.
Screen form_screen() {
  Screen s;
  s.clear(kNormal);
  s.put(1, 1, cp437::kDoubleTopLeft, kNormal);
  s.put(1, 80, cp437::kDoubleTopRight, kNormal);
  s.put(22, 1, cp437::kDoubleBottomLeft, kNormal);
  s.put(22, 80, cp437::kDoubleBottomRight, kNormal);
  for (int c = 2; c < 80; ++c) {
    s.put(1, c, cp437::kDoubleHorizontal, kNormal);
    s.put(22, c, cp437::kDoubleHorizontal, kNormal);
  }
  for (int r = 2; r < 22; ++r) {
    s.put(r, 1, cp437::kDoubleVertical, kNormal);
    s.put(r, 80, cp437::kDoubleVertical, kNormal);
  }
  put_text(s, 2, 31, "INVENTORY  FORM", kHeading);
  const char* labels[] = {"Appellation",   "Producer",     "Vintage",  "Type",     "Country",  "Region",   "Vendor",
                          "Purchase Date", "Price",        "Value",    "Quantity", "Bin #",    "Occasion", "Food",
                          "Year Ready",    "Breathe Time", "Drink by", "Rating",   "Sweetness"};
  const char* values[] = {"Ch\x83teauneuf-du-Pape",
                          "",
                          "1985",
                          "RED",
                          "FRANCE",
                          "Rh\x93ne",
                          "Caves Fines",
                          "03/14/87",
                          "24.50",
                          "40",
                          "6",
                          "A-12",
                          "",
                          "Lamb",
                          "1992",
                          "2:00",
                          "1998",
                          "",
                          ""};
  for (int i = 0; i < 19; ++i) {
    int row = 4 + (i % 10) * 2 - (i >= 10 ? 1 : 0);
    int col = i < 10 ? 3 : 43;
    std::string label = std::to_string(i + 1) + ". " + labels[i] + ":";
    put_text(s, row, col, label, kBright);
    std::string value = values[i];
    if (value.empty()) value = std::string(18, '*');
    put_text(s, row, col + 18, value, kNormal);
  }
  put_text(s, 23, 3, "Enter the producer, RETURN to go on, ESC ends the form: ", kHeading);
  put_text(s, 24, 3, "DATA", kAlert);
  s.cursor_row = 6;
  s.cursor_col = 21;
  s.cursor_visible = true;
  return s;
}

ColourDepth depth_of(const benchmark::State& state) {
  return state.range(0) ? ColourDepth::kTrueColour : ColourDepth::kSixteen;
}

// One keystroke in the Producer field, the letter and the Backspace that takes it back timed
// apart: the letter replaces the placeholder under the cursor and the cursor moves on; the
// Backspace puts the placeholder back and the cursor with it. Each iteration renders both
// changes, one timed, so every render has its change to send.
void keystroke(benchmark::State& state, bool time_the_letter) {
  Screen placeholder = form_screen();
  Screen typed = placeholder;
  typed.put(6, 21, 'M', kNormal);
  typed.cursor_col = 22;
  Renderer renderer(depth_of(state));
  renderer.update(placeholder);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const bool letter : {true, false}) {
      const auto start = std::chrono::steady_clock::now();
      std::string out = renderer.update(letter ? typed : placeholder);
      const auto stop = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(out);
      if (letter == time_the_letter) {
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        bytes += out.size();
      }
    }
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
void BM_RenderTypedLetter(benchmark::State& state) { keystroke(state, true); }
void BM_RenderBackspace(benchmark::State& state) { keystroke(state, false); }
BENCHMARK(BM_RenderTypedLetter)->ArgName("truecolour")->Arg(0)->Arg(1)->UseManualTime();
BENCHMARK(BM_RenderBackspace)->ArgName("truecolour")->Arg(0)->Arg(1)->UseManualTime();

// Nothing changed since the last frame, as between two wines of a walk.
void BM_RenderUnchanged(benchmark::State& state) {
  Screen screen = form_screen();
  Renderer renderer(depth_of(state));
  renderer.update(screen);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = renderer.update(screen);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderUnchanged)->ArgName("truecolour")->Arg(0)->Arg(1);

// The field shown again at its end (RETURN): the typed text and blanks over the placeholders,
// and the cursor to the next field.
void BM_RenderFieldFinished(benchmark::State& state) {
  Screen before = form_screen();
  put_text(before, 6, 21, "Mo", kNormal);
  before.cursor_col = 23;
  Screen after = before;
  put_text(after, 6, 21, "Mo                ", kNormal);
  after.cursor_row = 14;
  after.cursor_col = 21;
  Renderer renderer(depth_of(state));
  renderer.update(before);
  std::size_t bytes = 0;
  bool finished = false;
  for (auto _ : state) {
    finished = !finished;
    std::string out = renderer.update(finished ? after : before);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderFieldFinished)->ArgName("truecolour")->Arg(0)->Arg(1);

void BM_RenderFullRedraw(benchmark::State& state) {
  Screen screen = form_screen();
  Renderer renderer(depth_of(state));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = renderer.redraw(screen);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderFullRedraw)->ArgName("truecolour")->Arg(0)->Arg(1);

}  // namespace
}  // namespace corklore
