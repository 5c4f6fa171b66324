/*
 * Pins down which code page 437 bytes a field stores for typed or previously stored letters.
 * Tables give the expected form under the key-field and free-text rules, and a separate test takes
 * the as-typed rule. Single characters go through stored_form; whole texts go through stored_text
 * or restored_text, where the field width can also shorten two-letter forms. Results are bytes, so
 * most comparisons turn them into UTF-8 with shown first, while the restoring test compares bytes
 * with bytes. The remaining tests cover the choice of rule by field number and the ASCII-only
 * capitals.
 */
#include "base/letters.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace corklore::test {
namespace {

// A stored form written as UTF-8, for readable tables; "" for none.
std::string shown(const std::string& cp437_bytes) { return cp437::to_utf8(cp437_bytes); }

// Both expectations are UTF-8, to compare with what shown returns, and "" means the character has
// no stored form. The as-typed rule has no column.
struct LetterCase {
  char32_t typed;
  const char* key_field;  // fields 1-6
  const char* free_text;  // fields 7-18
};

// Every accented letter of Latin-1, which holds every one of code page 437, small and capital.
const LetterCase kAccentedLetters[] = {
    {U'À', "A", "A"},   {U'à', "A", "A"},  {U'Á', "A", "A"}, {U'á', "A", "A"}, {U'Â', "A", "A"},   {U'â', "A", "A"},
    {U'Ã', "A", "A"},   {U'ã', "A", "A"},  {U'Ä', "A", "Ä"}, {U'ä', "A", "Ä"}, {U'Å', "A", "Å"},   {U'å', "A", "Å"},
    {U'Æ', "AE", "Æ"},  {U'æ', "AE", "Æ"}, {U'Ç', "C", "Ç"}, {U'ç', "C", "Ç"}, {U'È', "E", "E"},   {U'è', "E", "E"},
    {U'É', "E", "É"},   {U'é', "E", "É"},  {U'Ê', "E", "E"}, {U'ê', "E", "E"}, {U'Ë', "E", "E"},   {U'ë', "E", "E"},
    {U'Ì', "I", "I"},   {U'ì', "I", "I"},  {U'Í', "I", "I"}, {U'í', "I", "I"}, {U'Î', "I", "I"},   {U'î', "I", "I"},
    {U'Ï', "I", "I"},   {U'ï', "I", "I"},  {U'Ð', "D", "D"}, {U'ð', "D", "D"}, {U'Ñ', "N", "Ñ"},   {U'ñ', "N", "Ñ"},
    {U'Ò', "O", "O"},   {U'ò', "O", "O"},  {U'Ó', "O", "O"}, {U'ó', "O", "O"}, {U'Ô', "O", "O"},   {U'ô', "O", "O"},
    {U'Õ', "O", "O"},   {U'õ', "O", "O"},  {U'Ö', "O", "Ö"}, {U'ö', "O", "Ö"}, {U'Ø', "O", "O"},   {U'ø', "O", "O"},
    {U'Ù', "U", "U"},   {U'ù', "U", "U"},  {U'Ú', "U", "U"}, {U'ú', "U", "U"}, {U'Û', "U", "U"},   {U'û', "U", "U"},
    {U'Ü', "U", "Ü"},   {U'ü', "U", "Ü"},  {U'Ý', "Y", "Y"}, {U'ý', "Y", "Y"}, {U'Þ', "TH", "TH"}, {U'þ', "TH", "TH"},
    {U'ß', "SS", "SS"}, {U'ÿ', "Y", "Y"},  {U'Ÿ', "Y", "Y"},
};

// A key field takes the plain capital at once; free text first tries the accented capital. So é
// (U+00E9) becomes É (U+00C9), which the page holds, while ô becomes Ô, which it lacks, and falls
// back to O. ß has no capital of its own and gives SS under both rules.
TEST(StoredForm, AccentedLettersInKeyAndFreeTextFields) {
  for (const auto& c : kAccentedLetters) {
    // Serves only the failure messages, which need the letter as UTF-8.
    std::string typed;
    cp437::append_utf8(typed, c.typed);
    EXPECT_EQ(shown(stored_form(c.typed, LetterRule::kKeyField)), c.key_field) << typed << " in a key field";
    EXPECT_EQ(shown(stored_form(c.typed, LetterRule::kFreeText)), c.free_text) << typed << " in free text";
    // A letter the code page holds gives the same whether it arrives as Unicode or as its byte.
    if (const auto code = cp437::from_unicode(c.typed)) {
      // Both sides are code page bytes, so they compare without shown. The byte goes back through
      // to_unicode, so a mismatch between the two directions of the code page table would show
      // here too.
      EXPECT_EQ(stored_form_of_code(*code, LetterRule::kKeyField), stored_form(c.typed, LetterRule::kKeyField))
          << typed;
      EXPECT_EQ(stored_form_of_code(*code, LetterRule::kFreeText), stored_form(c.typed, LetterRule::kFreeText))
          << typed;
    }
  }
}

// Characters without a plain capital keep their own byte if a field can hold it. × and ÷ both lack
// one, but the page has only ÷, so × is refused. ☺, ◄ and ⌂ do have bytes, yet these are control
// codes 1, 17 and 127, which no field takes.
TEST(StoredForm, OtherCharacters) {
  const LetterCase cases[] = {
      // ASCII letters become capitals; digits, blanks and punctuation stay.
      {U'a', "A", "A"},
      {U'z', "Z", "Z"},
      {U'Q', "Q", "Q"},
      {U'7', "7", "7"},
      {U' ', " ", " "},
      {U'\'', "'", "'"},
      {U'-', "-", "-"},
      {U'\\', "\\", "\\"},
      // Letters beyond Latin-1 that wine names carry: the plain capital in both kinds of field.
      {U'č', "C", "C"},
      {U'Š', "S", "S"},
      {U'ă', "A", "A"},
      {U'ș', "S", "S"},
      {U'Ț', "T", "T"},
      {U'œ', "OE", "OE"},
      {U'ł', "L", "L"},
      {U'ő', "O", "O"},
      {U'ž', "Z", "Z"},
      {U'ı', "I", "I"},
      // Symbols of the code page, Greek among them, are no letters: kept.
      {U'α', "α", "α"},
      {U'Σ', "Σ", "Σ"},
      {U'µ', "µ", "µ"},
      {U'ª', "ª", "ª"},
      {U'ƒ', "ƒ", "ƒ"},
      {U'½', "½", "½"},
      {U'°', "°", "°"},
      {U'═', "═", "═"},
      {U'×', "", ""},
      {U'÷', "÷", "÷"},
      // No stored form: control characters, the glyphs that stand for them, what the page lacks.
      {U'\a', "", ""},
      {U'\t', "", ""},
      {U'\x7F', "", ""},
      {U'\x85', "", ""},
      {U'☺', "", ""},
      {U'◄', "", ""},
      {U'⌂', "", ""},
      {U'€', "", ""},
      {U'漢', "", ""},
  };
  for (const auto& c : cases) {
    std::string typed;
    cp437::append_utf8(typed, c.typed);
    EXPECT_EQ(shown(stored_form(c.typed, LetterRule::kKeyField)), c.key_field) << typed << " in a key field";
    EXPECT_EQ(shown(stored_form(c.typed, LetterRule::kFreeText)), c.free_text) << typed << " in free text";
  }
}

TEST(StoredForm, FieldsFrom19OnKeepWhatIsTyped) {
  // Each of these must be on the code page, because the optional from from_unicode is dereferenced
  // unchecked. ß stays one byte here, with no SS.
  for (char32_t c : {U'a', U'é', U'ô', U'ß', U'Ä', U'5'})
    EXPECT_EQ(stored_form(c, LetterRule::kAsTyped), std::string(1, static_cast<char>(*cp437::from_unicode(c))));
  // Ô is refused, although free text would store O: this rule has no plain capital to fall back
  // on.
  for (char32_t c : {U'\a', U'€', U'Ô', U'☺'}) EXPECT_EQ(stored_form(c, LetterRule::kAsTyped), "");
  // A control code is turned away before the rule is looked at, so the outcome is the same under
  // each rule.
  EXPECT_EQ(stored_form_of_code(0x07, LetterRule::kAsTyped), "");
  EXPECT_EQ(stored_form_of_code(0x00, LetterRule::kFreeText), "") << "code 0 is no blank";
}

TEST(LetterRuleForField, KeysThenFreeTextThenAsTyped) {
  // Both edges of each range, 1 and 6, 7 and 18, then 19, so that a bound moved by one fails.
  const std::pair<int, LetterRule> cases[] = {
      {0, LetterRule::kFreeText},  {1, LetterRule::kKeyField}, {6, LetterRule::kKeyField}, {7, LetterRule::kFreeText},
      {18, LetterRule::kFreeText}, {19, LetterRule::kAsTyped}, {35, LetterRule::kAsTyped}};
  for (const auto& [field, rule] : cases) EXPECT_EQ(letter_rule_for_field(field), rule) << field;
}

TEST(StoredText, WholeTextsWithinTheirField) {
  struct Case {
    // One element for each character, so a position in it counts characters and not bytes.
    std::u32string typed;
    LetterRule rule;
    std::size_t width;
    const char* stored;
  };
  // For ßßß in 4 places the forms SS SS SS are 2 letters too long; going from the end, the third
  // and the second lose one each, leaving SS S S. For Ærø in 3 places, O and R have nothing to
  // give, so AE becomes A. One-letter forms are never cut, hence TOO LONG keeps its 8 letters in a
  // width of 3.
  const Case cases[] = {
      {U"Château d'Orelle", LetterRule::kKeyField, 31, "CHATEAU D'ORELLE"},
      {U"Bodegas Muñoz", LetterRule::kKeyField, 31, "BODEGAS MUNOZ"},
      {U"Coopérative", LetterRule::kFreeText, 27, "COOPÉRATIVE"},
      {U"Côte-Rôtie", LetterRule::kFreeText, 27, "COTE-ROTIE"},
      {U"Straße", LetterRule::kKeyField, 31, "STRASSE"},
      {U"Straße", LetterRule::kKeyField, 6, "STRASE"},  // the field's room: one S
      {U"ßßß", LetterRule::kKeyField, 4, "SSSS"},       // the last ones shortened first
      {U"Ærø", LetterRule::kKeyField, 3, "ARO"},
      {U"too long", LetterRule::kKeyField, 3, "TOO LONG"},  // the length is the field check's
      {U"", LetterRule::kKeyField, 4, ""},
  };
  for (const auto& c : cases) {
    const auto got = stored_text(c.typed, c.rule, c.width);
    // Ends the test on a refusal, since reading an empty optional below would be undefined.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(shown(*got), c.stored);
  }
  // A start value that cannot be a position in the text shows that the call really wrote the
  // index: € is the third character, so 2.
  std::size_t at = 99;
  EXPECT_FALSE(stored_text(U"ab€c", LetterRule::kFreeText, 10, &at).has_value());
  EXPECT_EQ(at, 2u);
}

TEST(RestoredText, StoredFieldsOfOlderSets) {
  struct Case {
    std::string stored;  // code page 437
    LetterRule rule;
    std::size_t width;
    std::string restored;
  };
  // The literal with \xE1 (ß) is split before its E because a hex escape swallows every hex digit
  // that follows, and E is one. Its SS would make 7 letters, so one S goes to fit the width of 6.
  const Case cases[] = {
      {"CH\x83TEAU", LetterRule::kKeyField, 31, "CHATEAU"},  // CHâTEAU
      {"CH\x83TEAU", LetterRule::kFreeText, 27, "CHATEAU"},
      {"P\x90TRUS", LetterRule::kKeyField, 31, "PETRUS"},     // PÉTRUS
      {"P\x90TRUS", LetterRule::kFreeText, 27, "P\x90TRUS"},  // free text keeps É
      {"caf\x82", LetterRule::kFreeText, 27, "CAF\x90"},
      {"BELL\x07", LetterRule::kFreeText, 27, "BELL\x07"},  // no form: left as it is
      {"STRA\xE1"
       "E",
       LetterRule::kKeyField, 6, "STRASE"},
      {"bordeaux", LetterRule::kAsTyped, 27, "bordeaux"},
      {"\\", LetterRule::kKeyField, 31, "\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(restored_text(c.stored, c.rule, c.width), c.restored) << shown(c.stored);
    // Feeds the result back in: restoring a text already in stored form must change nothing.
    EXPECT_EQ(restored_text(c.restored, c.rule, c.width), c.restored) << "stored twice: " << shown(c.stored);
  }
}

// '{' directly follows 'z' in ASCII, so it guards the upper bound; byte 82 (é) stays, unlike under
// the field rules.
TEST(AsciiUpper, LettersOnly) {
  EXPECT_EQ(ascii_upper("cellar.wna 1-z"), "CELLAR.WNA 1-Z");
  EXPECT_EQ(ascii_upper("caf\x82"), "CAF\x82");
  EXPECT_EQ(ascii_upper('q'), 'Q');
  EXPECT_EQ(ascii_upper('{'), '{');
}

}  // namespace
}  // namespace corklore::test
