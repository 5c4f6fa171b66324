// winefile rebuild on sets written before the letter rule and on sets with damaged chains:
// afterwards check is clean, and only the folded values and the link headers, chain heads,
// counters and free numbers have changed.

#include "tools/rebuild.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "store/chain_heads.h"
#include "store/record_layout.h"
#include "testing/temp_dir.h"
#include "testing/winefile_run.h"

namespace corklore::test {
namespace {

using Outcome = WinefileOutcome;

// Six wines; wines 4 and 5 have the same keys, so their chains hold equals.
const std::string kWines =
    "appellation,producer,vintage,type,country,region,comment1\n"
    "BORDEAUX,CHATEAU A,1985,RED,FRANCE,MEDOC,first\n"
    "CHABLIS,DOMAINE B,1990,WHITE,FRANCE,BURGUNDY,second\n"
    "BAROLO,CONTERNO,NV,RED,ITALY,PIEDMONT,third\n"
    "BORDEAUX,CHATEAU C,1989,RED,FRANCE,MEDOC,fourth\n"
    "BORDEAUX,CHATEAU C,1989,RED,FRANCE,MEDOC,fifth\n"
    "TAVEL,DOMAINE D,2001,ROSE,FRANCE,RHONE,sixth\n";

constexpr int kAppellationAt = kHeaderSize;  // byte offsets inside an inventory record
constexpr int kProducerAt = kHeaderSize + 31;

class Rebuild : public testing::Test {
 protected:
  Rebuild() : disk_(make_real_disk()) {
    EXPECT_EQ(run({"create", set(), "--title", "CELLAR"}).status, 0);
    EXPECT_EQ(run({"import", set(), "-", "--allow-duplicates"}, kWines).status, 0);
  }
  Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    return run_winefile_on(*disk_, args, input);
  }
  std::string set() const { return dir_.path() + "/CELLAR"; }
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      all[entry.path().filename().string()] = dir_.read(entry.path().filename().string());
    return all;
  }
  // Overwrites bytes of record n (from 1) of the inventory file.
  void patch_wine(int n, int offset, const std::string& bytes) {
    std::string inventory = dir_.read("CELLAR.W");
    inventory.replace(static_cast<std::size_t>((n - 1) * kInventoryRecordSize + offset), bytes.size(), bytes);
    dir_.write("CELLAR.W", inventory);
  }
  void patch_integer(const std::string& name, int record, int value) {
    std::string bytes = dir_.read(name);
    if (bytes.size() < static_cast<std::size_t>(2 * record)) bytes.resize(static_cast<std::size_t>(2 * record), '\0');
    bytes[static_cast<std::size_t>(2 * (record - 1))] = static_cast<char>(value & 0xFF);
    bytes[static_cast<std::size_t>(2 * (record - 1) + 1)] = static_cast<char>((value >> 8) & 0xFF);
    dir_.write(name, bytes);
  }
  std::string check() {
    const Outcome r = run({"check", set()});
    return r.status == 0 ? "" : r.out;
  }

  TempDir dir_;
  std::unique_ptr<Disk> disk_;
};

// A set from before the rule: CHâTEAU A (filed after the CHATEAU wines it belongs among),
// a wine whose appellation was changed in place (out of order in its chains), a wrong count.
TEST_F(Rebuild, StoresEveryValueAsTheFormsDoAndFilesEveryWineAgain) {
  patch_wine(1, kProducerAt + 2, "\x83");  // CHATEAU A as CHâTEAU A
  patch_wine(1, kAppellationAt + 2, "Z");  // BOZDEAUX, left where BORDEAUX stood
  patch_integer("CELLAR.WPO", kWineCountEntry, 9);
  ASSERT_NE(check(), "");
  const auto before = files();

  const Outcome r = run({"rebuild", set()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(check(), "");
  EXPECT_NE(r.out.find("CELLAR: 1 value put as the forms store them:\n"
                       "  wine 1, producer: \"CH\xC3\xA2TEAU A\" as \"CHATEAU A\"\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" filed again in the indexes, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CELLAR: the wine count 9 made 6\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("CELLAR: rebuilt\n")) << r.out;

  // Every byte of every wine as before but the folded letter and the link headers.
  const auto after = files();
  EXPECT_EQ(after.at("CELLAR.WA"), before.at("CELLAR.WA"));
  EXPECT_EQ(after.at("CELLAR.WNA"), before.at("CELLAR.WNA"));
  EXPECT_FALSE(after.count("CELLAR.WJ"));
  const std::string& old_inventory = before.at("CELLAR.W");
  const std::string& new_inventory = after.at("CELLAR.W");
  ASSERT_EQ(new_inventory.size(), old_inventory.size());
  for (std::size_t i = 0; i < new_inventory.size(); ++i) {
    const std::size_t in_record = i % kInventoryRecordSize;
    if (in_record < static_cast<std::size_t>(kHeaderSize)) continue;
    if (i == static_cast<std::size_t>(kProducerAt + 2)) {
      EXPECT_EQ(new_inventory[i], 'A');
      continue;
    }
    EXPECT_EQ(new_inventory[i], old_inventory[i])
        << "wine " << i / kInventoryRecordSize + 1 << ", byte " << in_record + 1;
  }

  // Once rebuilt, there is nothing more to do, and nothing is written.
  const Outcome again = run({"rebuild", set()});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "CELLAR: nothing to rebuild; every wine and chain is as the forms leave them\n");
  EXPECT_EQ(files(), after);
}

TEST_F(Rebuild, DryRunSaysWhatWouldChangeAndWritesNothing) {
  patch_wine(2, kAppellationAt, "chablis");
  const auto before = files();
  const Outcome r = run({"rebuild", set(), "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  wine 2, appellation: \"chablis\" as \"CHABLIS\"\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("CELLAR: nothing was written (--dry-run)\n")) << r.out;
  EXPECT_EQ(files(), before);
}

TEST_F(Rebuild, ASoundSetIsLeftByteForByte) {
  run({"add", set(), "--appellation", "BORDEAUX", "--producer", "CHATEAU C", "--vintage", "1989", "--type", "RED",
       "--country", "FRANCE", "--region", "MEDOC"});  // a third of the equals, linked in front
  const auto before = files();
  const Outcome r = run({"rebuild", set()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "CELLAR: nothing to rebuild; every wine and chain is as the forms leave them\n");
  EXPECT_EQ(files(), before);
}

// Chains that check calls broken while every record can be read: a loop, a wrong previous
// link, a head on a free record, links that are no digits; a free-number stack naming a
// wine and a number twice; a free record whose header is no digits.
TEST_F(Rebuild, MendsBrokenChainsCountersAndTheFreeNumberStack) {
  ASSERT_EQ(run({"add", set(), "--appellation", "RIOJA", "--producer", "MARQUES", "--vintage", "1994", "--type", "RED",
                 "--country", "SPAIN", "--region", "RIOJA"})
                .status,
            0);
  std::string inventory = dir_.read("CELLAR.W");
  inventory.replace(6 * kInventoryRecordSize, kHeaderSize, std::string(kHeaderSize, '0'));  // wine 7 erased...
  dir_.write("CELLAR.W", inventory);  // ...but still linked everywhere
  patch_wine(7, 1, "00x0");           // and its header no digits
  patch_wine(4, 9, "0004");           // wine 4 links on to itself in index 2
  patch_wine(2, 5, "0003");           // a previous link to another wine
  patch_wine(6, 17, "00?1");          // index 3's next link no digits
  patch_integer("CELLAR.WAV", 1, 4);  // the stack: 1 (a wine), 1 again, 6
  patch_integer("CELLAR.WAV", 2, 6);
  patch_integer("CELLAR.WAV", 3, 1);
  patch_integer("CELLAR.WAV", 4, 1);
  dir_.write("CELLAR.WPO", dir_.read("CELLAR.WPO").substr(0, 2 * 412));  // no highest number
  ASSERT_NE(check(), "");
  const std::string tastings = dir_.read("CELLAR.WA");

  const Outcome r = run({"rebuild", set()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(check(), "");
  EXPECT_NE(r.out.find("CELLAR: the wine count 7 made 6\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CELLAR: the chain-head file written whole again\n"), std::string::npos) << r.out;
  EXPECT_EQ(dir_.read("CELLAR.WPO").size(), 2u * kChainHeadRecords);
  EXPECT_NE(r.out.find("CELLAR: the free-number stack laid anew: 1 number (it held 3)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CELLAR: the link headers of free records number 7 set to the erased header\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(dir_.read("CELLAR.W").substr(6 * kInventoryRecordSize, kHeaderSize), std::string(kHeaderSize, '0'));
  EXPECT_EQ(dir_.read("CELLAR.WA"), tastings);
  // The free number is given out again: the next wine takes 7.
  const Outcome added = run({"add", set(), "--appellation", "RIOJA", "--producer", "MARQUES", "--vintage", "1995",
                             "--type", "RED", "--country", "SPAIN", "--region", "RIOJA"});
  EXPECT_NE(added.out.find("CELLAR: added wine 7\n"), std::string::npos) << added.out << added.err;
  EXPECT_EQ(check(), "");
}

TEST_F(Rebuild, WhatItCannotMendIsLeftAndNamed) {
  patch_wine(3, 0, "7");                    // a status digit that means nothing
  patch_wine(2, kHeaderSize + 62, "X990");  // a vintage no form takes
  const Outcome r = run({"rebuild", set()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("CELLAR: records number 3 left as they are: their status digit is neither 0 nor 1\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("problems remain, which \"winefile check\" lists"), std::string::npos) << r.err;
  const std::string remaining = check();
  EXPECT_NE(remaining.find("record 3: the status digit is 7"), std::string::npos) << remaining;
  EXPECT_NE(remaining.find("wine 2, vintage: \"X990\""), std::string::npos) << remaining;
  EXPECT_EQ(remaining.find("sorts before"), std::string::npos) << remaining;
}

// Links of an index that is off mean nothing: they are neither read nor rewritten.
TEST_F(Rebuild, IndexesThatAreOffAreLeftAlone) {
  const std::string other = dir_.path() + "/OTHER";
  ASSERT_EQ(run({"create", other, "--title", "OTHER", "--indexes", "2,4"}).status, 0);
  ASSERT_EQ(run({"import", other, "-", "--allow-duplicates"}, kWines).status, 0);
  std::string inventory = dir_.read("OTHER.W");
  inventory.replace(kInventoryRecordSize + 1, 8, "12345678");          // wine 2, index 1's links
  inventory.replace(kInventoryRecordSize + kProducerAt, 6, "domain");  // and its producer
  dir_.write("OTHER.W", inventory);
  const Outcome r = run({"rebuild", other});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("  wine 2, producer: \"domainE B\" as \"DOMAINE B\"\n"), std::string::npos) << r.out;
  EXPECT_EQ(dir_.read("OTHER.W").substr(kInventoryRecordSize + 1, 8), "12345678");
  EXPECT_EQ(run({"check", other}).status, 0);
}

TEST_F(Rebuild, RefusesASetWithoutAllItsFiles) {
  std::filesystem::remove(dir_.file("CELLAR.WAV"));
  const auto before = files();
  const Outcome r = run({"rebuild", set()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "winefile: the file CELLAR.WAV is missing; a wine file is rebuilt from all of its files; nothing "
            "was changed\n");
  EXPECT_EQ(files(), before);
  EXPECT_EQ(run({"rebuild", dir_.path() + "/NONE"}).status, 2);
}

}  // namespace
}  // namespace corklore::test
