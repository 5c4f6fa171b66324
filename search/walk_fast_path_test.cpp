// The walk's fast paths against the walk from the file alone. A Producer or Appellation walk
// with a criterion of its own passes over, in memory, the wines at the head of its bucket that
// sort before the criterion (the image of the inventory file says which; where the chain's
// names ascend, found by halving it), and a walk that goes on without finishing passes over
// the wines its sieve clears. Over seeded random cellars whose names share long beginnings,
// and criteria of many kinds, every walk must meet the same wines, show the same wines in the
// same order and end where the walk from the file alone ends, leaving the same wine read; so
// too in cellars whose chains were damaged by hand (links out of order, in loops, out of the
// file, to erased wines, names changed behind the chains' back), and when a wine is written
// between two Forwards, after which the sieve no longer speaks for the file.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "index/buckets.h"
#include "index/chains.h"
#include "index/walk.h"
#include "search/candidate_sieve.h"
#include "search/search_order.h"
#include "search/wine_search.h"
#include "state/app_state.h"
#include "store/record_layout.h"
#include "testing/dice.h"
#include "testing/cellar_fixture.h"
#include "testing/recording_printer.h"
#include "testing/test_console.h"
#include "testing/wine_file_fixture.h"
#include "testing/wine_file_set_probe.h"

namespace corklore::test {
namespace {

// Names that share long beginnings, so a bucket holds many before and after a criterion.
std::string random_name(Dice& dice) {
  static const std::vector<std::string> kStarts = {"CHATEAU ", "CHATEAU L", "CHAMP", "CH",        "C",
                                                   "CLOS ",    "BORDEAUX",  "BO",    "B",         "Z",
                                                   "ZZ",       "",          "\\",    "CHATEAU\\", "\x01"};
  static const std::vector<std::string> kEnds = {"", "A", "M", "MARGAUX", "LATOUR", " ", "  X", "Z", "a", "\xff"};
  std::string name = dice.pick(kStarts) + dice.pick(kEnds);
  if (dice.one_in(3)) name += dice.pick(kEnds);
  return name.substr(0, 31);
}

std::string random_criterion(Dice& dice, const std::vector<WineRecord>& wines, int f) {
  switch (dice.below(5)) {
    case 0: return random_name(dice);
    case 1:
      return dice.pick(std::vector<std::string>{"C", "CH", "CHATEAU", "CHATEAU ", "CHATEAU M", "B", "Z", " ", "\\"});
    default: {
      const std::string& name = wines[dice.below(wines.size())][f];
      if (name.empty()) return "CHATEAU";
      return name.substr(0, 1 + dice.below(name.size()));
    }
  }
}

Criteria random_criteria(Dice& dice, const std::vector<WineRecord>& wines) {
  Criteria c;
  const int own = dice.one_in(2) ? field::kProducer : field::kAppellation;
  c.text[own] = random_criterion(dice, wines, own);
  if (dice.one_in(3))
    c.text[own == field::kProducer ? field::kAppellation : field::kProducer] =
        random_criterion(dice, wines, own == field::kProducer ? field::kAppellation : field::kProducer);
  if (dice.one_in(4)) c.text[field::kRegion] = dice.pick(std::vector<std::string>{"MEDOC", "A", "X"});
  if (dice.one_in(4)) c.text[field::kType] = dice.pick(std::vector<std::string>{"RED", "WHITE", "R"});
  return c;
}

WineRecord random_wine(Dice& dice) {
  static const std::vector<std::string> kRegions = {"MEDOC", "HAUT MEDOC", "NAPA", ""};
  static const std::vector<std::string> kTypes = {"RED", "WHITE", "ROSE"};
  return make_wine(random_name(dice), random_name(dice), std::to_string(1960 + dice.below(60)), dice.pick(kTypes),
                   "FRANCE", dice.pick(kRegions));
}

// Damage by hand, written as another program might have left it: links changed, wines erased
// in their chains, names changed without refiling.
void damage(Dice& dice, WineFileSet& files, int highest) {
  for (int times = 1 + static_cast<int>(dice.below(6)); times > 0; --times) {
    const int n = 1 + static_cast<int>(dice.below(static_cast<std::size_t>(highest)));
    WineRecord w;
    files.read_wine(n, w);
    switch (dice.below(5)) {
      case 0: w.next[1 + dice.below(2)] = 1 + static_cast<int>(dice.below(static_cast<std::size_t>(highest))); break;
      case 1: w.next[1 + dice.below(2)] = n; break;                                               // a loop
      case 2: w.next[1 + dice.below(2)] = highest + 1 + static_cast<int>(dice.below(50)); break;  // out of the file
      case 3: w.status = 0; break;  // erased, still linked
      default:
        w[1 + static_cast<int>(dice.below(2))] = random_name(dice);
        files.assemble_body(w);
        break;
    }
    files.write_header(n, w);
  }
}

// A wine written between two Forwards: its criterion fields made the criteria's own, so that
// a wine the walk was to pass over may now be shown, or may end it; put back as it was once the
// walk has ended.
struct Rewrite {
  int after_shown = 0;  // 0: none
  int wine = 0;
};

void write_criteria_into(WineFileSet& files, int n, const Criteria& criteria) {
  WineRecord w;
  files.read_wine(n, w);
  for (int f : {field::kAppellation, field::kProducer, field::kType, field::kCountry, field::kRegion})
    if (!criteria.text[f].empty()) w[f] = criteria.text[f];
  files.assemble_body(w);
  files.write_header(n, w);
  files.commit_change();  // the other set of the same files writes too
}

void put_back(WineFileSet& files, int n, const WineRecord& stored) {
  WineRecord w = stored;
  files.assemble_body(w);
  files.write_header(n, w);
  files.commit_change();
}

struct Outcome {
  std::vector<int> shown;
  int ended_at = 0;
  std::string fields;  // the shown wines' prepared fields 1..19
  std::string met;     // the wines the walk met, and where it stood at its end
  std::string last;    // the wine it ended on as read: status, links, criterion fields

  std::string describe() const {
    std::ostringstream out;
    out << "shown";
    for (int w : shown) out << " " << w;
    out << ", ended at " << ended_at;
    return out.str();
  }
};

std::string met_by(const WalkState& walk) {
  std::ostringstream out;
  for (int w = 1; w <= kMaxWineNumber; ++w)
    if (walk.met.test(static_cast<std::size_t>(w))) out << w << " ";
  out << "| last " << walk.last_wine << ", bucket " << walk.current_bucket;
  return out.str();
}

std::string as_read(const WineRecord& wine, const Criteria& criteria) {
  std::ostringstream out;
  out << wine.number << ": status " << wine.status << ", links";
  for (int k = 1; k <= kIndexCount; ++k) out << " " << wine.next[k] << "/" << wine.prev[k];
  if (wine.status != 0)  // an erased wine's fields are not read: they hold an earlier wine's
    for (int f = 1; f <= kInventoryFields; ++f)
      if (!criteria.text[f].empty()) out << " |" << wine[f];
  return out.str();
}

// The search's own steps from these criteria to the end of the order, every match taken as
// Forward takes it; the sieve made after `sieve_after` candidates read.
Outcome walk(AppState& state, const Criteria& criteria, int sieve_after = kSieveAfterCandidates,
             const Rewrite& rewrite = {}) {
  Outcome outcome;
  state.criteria.search = criteria;
  SearchSession session(state);
  session.sieve_after = sieve_after;
  session.order = choose_search_order(criteria, state.cellar.control);
  session.walk = start_walk(session.order, walk_criteria_of(criteria), state.cellar.files->inventory_record_count());
  state.wine.number = first_wine(session.walk, state.cellar.heads);
  if (state.wine.number == 0) return outcome;
  WineFileSet& files = *state.cellar.files;
  WineRecord before_rewrite;
  if (rewrite.after_shown) files.read_wine(rewrite.wine, before_rewrite);
  SearchStep step = SearchStep::Searching;
  {
    const WineFileSet::Operation operation(files);
    while (step != SearchStep::NotFound) {
      step = step == SearchStep::Searching ? search_candidate(session) : next_candidate(session);
      if (step == SearchStep::ShowWine) {
        outcome.shown.push_back(state.wine.number);
        for (int f = 1; f <= kInventoryFields; ++f) outcome.fields += state.wine[f] + "|";
        if (static_cast<int>(outcome.shown.size()) == rewrite.after_shown) {
          const WineRecord shown = state.wine;
          write_criteria_into(files, rewrite.wine, criteria);
          state.wine = shown;  // as the record view holds it
        }
        step = SearchStep::NextCandidate;
      }
    }
  }
  outcome.ended_at = state.wine.number;
  outcome.met = met_by(session.walk);
  outcome.last = as_read(state.wine, criteria);
  if (rewrite.after_shown && static_cast<int>(outcome.shown.size()) >= rewrite.after_shown)
    put_back(files, rewrite.wine, before_rewrite);
  return outcome;
}

// A cellar's set walked twice: as the search walks it (fast), and opened again with its image
// dropped, so that its walks go by the file alone (plain).
struct TwoWalkers {
  TestConsole console;
  RecordingPrinter printer;
  AppState fast;
  AppState plain;

  explicit TwoWalkers(CellarFixture& cellar)
      : fast(console, *cellar.disk, printer), plain(console, *cellar.disk, printer) {
    cellar.files->commit_change();  // before the set is opened a second time
    fast.cellar.control = plain.cellar.control = cellar.control;
    fast.cellar.heads = plain.cellar.heads = cellar.heads;
    fast.cellar.files = std::move(cellar.files);
    plain.cellar.files = std::make_unique<WineFileSet>(*cellar.disk, cellar.dir.path(), "CELLAR");
    plain.cellar.files->open();
    WineFileSetProbe::drop_image(*plain.cellar.files);
  }
};

TEST(WalkFastPath, MeetsAndShowsTheWinesOfTheWalkFromTheFileAndEndsWhereItEnds) {
  long skipped_reads = 0, walks = 0, rewrites = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Dice dice(seed);
    CellarFixture cellar;
    ASSERT_NE(cellar.files->image(), nullptr);  // made before the wines: kept in step with every write
    std::vector<WineRecord> wines;
    for (int i = 0, count = 20 + static_cast<int>(dice.below(120)); i < count; ++i) {
      wines.push_back(random_wine(dice));
      cellar.add(wines.back());
    }
    const bool damaged = seed % 3 == 0;
    if (damaged) damage(dice, *cellar.files, cellar.heads.highest_number());

    TwoWalkers walkers(cellar);
    AppState& state = walkers.fast;
    AppState& plain_state = walkers.plain;

    for (int c = 0; c < 25; ++c) {
      const Criteria criteria = random_criteria(dice, wines);
      // The sieve at once, after a few candidates, or as the search makes it.
      const int sieve_after = dice.pick(std::vector<int>{0, 0, 1, 7, kSieveAfterCandidates});
      Rewrite rewrite;
      if (c % 8 == 0) {  // a few walks per cellar: each write is flushed
        rewrite.after_shown = 1 + static_cast<int>(dice.below(2));
        rewrite.wine = 1 + static_cast<int>(dice.below(wines.size()));
      }
      const long fast_before = WineFileSetProbe::inventory_reads(*state.cellar.files);
      const long plain_before = WineFileSetProbe::inventory_reads(*plain_state.cellar.files);
      const Outcome fast = walk(state, criteria, sieve_after, rewrite);
      const long fast_reads = WineFileSetProbe::inventory_reads(*state.cellar.files) - fast_before;
      const Outcome plain = walk(plain_state, criteria, sieve_after, rewrite);
      const long plain_reads = WineFileSetProbe::inventory_reads(*plain_state.cellar.files) - plain_before;
      ++walks;
      if (!rewrite.after_shown) skipped_reads += plain_reads - fast_reads;
      if (rewrite.after_shown && static_cast<int>(plain.shown.size()) >= rewrite.after_shown) ++rewrites;
      const auto described = [&] {
        std::ostringstream out;
        out << (damaged ? "damaged chains; " : "") << "producer \"" << criteria.text[field::kProducer]
            << "\", appellation \"" << criteria.text[field::kAppellation] << "\", region \""
            << criteria.text[field::kRegion] << "\", type \"" << criteria.text[field::kType] << "\"; sieve after "
            << sieve_after;
        if (rewrite.after_shown) out << "; wine " << rewrite.wine << " written after shown " << rewrite.after_shown;
        return out.str();
      };
      ASSERT_EQ(fast.describe(), plain.describe()) << described();
      ASSERT_EQ(fast.fields, plain.fields) << described();
      ASSERT_EQ(fast.met, plain.met) << described();
      ASSERT_EQ(fast.last, plain.last) << described();
    }
  }
  // The fast paths did pass over wines, and wines were written between Forwards, or this
  // compared less than it says.
  EXPECT_GT(skipped_reads, walks);
  EXPECT_GT(rewrites, 20);
}

// Producer chains linked by hand in the order given (as another program may have left them):
// where the names do not ascend, or one is all blanks, halving the chain would pass over a wine
// the walk must read, so the walk goes wine by wine.
TEST(WalkFastPath, ChainsThatDoNotAscendAreWalkedWineByWine) {
  struct Case {
    const char* what;
    std::vector<std::string> producers;  // in chain order
    std::string criterion;
  };
  const std::vector<Case> cases = {
      {"ascending", {"CHATEAU A", "CHATEAU B", "CHATEAU M", "CHATEAU MA", "CHATEAU N"}, "CHATEAU M"},
      {"a wine of the criterion before others that sort before it",
       {"CHATEAU A", "CHATEAU M", "CHATEAU B", "CHATEAU C", "CHATEAU MA"},
       "CHATEAU M"},
      {"falling", {"CHATEAU Z", "CHATEAU M", "CHATEAU B"}, "CHATEAU M"},
      {"all blanks first, then a name below the blank", {" ", "\x01X", "\x01Y"}, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellarFixture cellar;
    std::vector<int> numbers;
    for (const std::string& producer : c.producers) numbers.push_back(cellar.add(make_wine("MEDOC", producer)));
    WineFileSet& files = *cellar.files;
    WineRecord w;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      files.read_wine(numbers[i], w);
      w.next[2] = i + 1 < numbers.size() ? numbers[i + 1] : 0;
      files.write_header(numbers[i], w);
    }
    files.read_wine(numbers.front(), w);
    const int bucket = bucket_of(2, w);
    for (std::size_t i = 1; i < numbers.size(); ++i) {  // one chain: the others' buckets emptied
      files.read_wine(numbers[i], w);
      if (bucket_of(2, w) != bucket) files.set_chain_head(cellar.heads, bucket_of(2, w), 0);
    }
    files.set_chain_head(cellar.heads, bucket, numbers.front());
    TwoWalkers walkers(cellar);
    Criteria criteria;
    criteria.text[field::kProducer] = c.criterion;
    const Outcome fast = walk(walkers.fast, criteria);
    const Outcome plain = walk(walkers.plain, criteria);
    EXPECT_EQ(fast.describe(), plain.describe());
    EXPECT_EQ(fast.met, plain.met);
  }
}

// The image follows every write: a wine re-filed after the image was made is passed over or
// met at its new place, as the file says.
TEST(WalkFastPath, FollowsTheChainsAsTheyChange) {
  CellarFixture cellar;
  for (const char* producer : {"CHATEAU A", "CHATEAU B", "CHATEAU C", "CHATEAU M", "CHATEAU N"})
    cellar.add(make_wine("MEDOC", producer));
  TestConsole console;
  RecordingPrinter printer;
  AppState state(console, *cellar.disk, printer);
  state.cellar.control = cellar.control;
  state.cellar.files = std::move(cellar.files);
  state.cellar.heads = cellar.heads;
  Criteria criteria;
  criteria.text[field::kProducer] = "CHATEAU M";
  const long before = WineFileSetProbe::inventory_reads(*state.cellar.files);
  EXPECT_EQ(walk(state, criteria).shown, std::vector<int>{4});
  EXPECT_EQ(WineFileSetProbe::inventory_reads(*state.cellar.files) - before, 2) << "CHATEAU M, then N past it";
  const auto chain_of_ch = [&] {
    const int head = state.cellar.heads.head(name_bucket(2, "CHATEAU").bucket);
    const InventoryImage::ChainRun& run = state.cellar.files->image()->chain_run(2, head);
    EXPECT_TRUE(run.ascending) << "a chain the program linked: the walk halves it";
    return std::vector<int>(run.wines.begin(), run.wines.end());
  };
  EXPECT_EQ(chain_of_ch(), (std::vector<int>{1, 2, 3, 4, 5}));

  // Wine 1 renamed CHATEAU MA and linked again at its new place, after wine 4.
  WineRecord w;
  WineFileSet& files = *state.cellar.files;
  files.read_wine(1, w);
  const WineLinks links = WineLinks::of(w);
  const KeyFields old_keys = key_fields_of(w);
  unlink_wine(files, state.cellar.heads, state.cellar.control, 1, old_keys, links);
  w[field::kProducer] = "CHATEAU MA";
  link_wine(files, state.cellar.heads, state.cellar.control, 1, w);
  EXPECT_EQ(walk(state, criteria).shown, (std::vector<int>{4, 1}));
  EXPECT_EQ(chain_of_ch(), (std::vector<int>{2, 3, 4, 1, 5}));
}

}  // namespace
}  // namespace corklore::test
