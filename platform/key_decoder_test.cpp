/*
 * Feeds KeyDecoder fixed bytes with made-up times, so no test waits on a real clock. Tables pair
 * input with the keys it must give, and check_table decodes each row twice, as one read and byte
 * by byte, because a terminal's bytes may reach the program split anywhere. Results are compared
 * as hex text through show. The tests that follow the tables call feed and on_timeout themselves
 * where the moment a byte arrives decides what it means.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace corklore::test {
namespace {

using Keys = std::vector<Key>;

// Writes each key as bracketed hex, so a failure message can show control bytes and the zero of
// extended keys: Up gives [00 48], the letter a gives [61]. The brackets keep one key of two bytes
// distinct from two keys of one byte.
std::string show(const Keys& keys) {
  std::string out;
  for (const Key& k : keys) {
    out += '[';
    for (std::size_t i = 0; i < k.size(); ++i) {
      char hex[8];
      // The cast comes first because plain char may be signed: 0x82 would widen to a negative int
      // and print as a run of F digits instead of 82.
      std::snprintf(hex, sizeof hex, "%s%02X", i ? " " : "", static_cast<unsigned char>(k[i]));
      out += hex;
    }
    out += ']';
  }
  return out;
}

// One table row: the name shown on failure, the input, and the keys expected before those of any
// tail. The input is a std::string because a row may hold a zero byte, which the CTRL-@ row has to
// build by length.
struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
};

// Single keys that need no escape sequence.
const std::vector<Case> kPlainKeys = {
    {"letter", "a", {"a"}},
    {"digit", "7", {"7"}},
    {"blank", " ", {" "}},
    {"tilde", "~", {"~"}},
    {"Enter", "\r", {keys::kReturn}},
    {"Backspace as DEL", "\x7f", {keys::kBackspace}},
    {"Backspace as BS", "\x08", {keys::kBackspace}},
    {"CTRL-Q", "\x11", {keys::kCtrlQ}},
    {"CTRL-S", "\x13", {keys::kCtrlS}},
    {"CTRL-C is just a key", "\x03", {"\x03"}},
    {"CTRL-Z is a key to the decoder (the terminal suspends on it first)", "\x1a", {"\x1a"}},
    {"CTRL-backslash is just a key", "\x1c", {"\x1c"}},
    {"Tab", "\t", {"\t"}},
    {"keypad Enter as a line feed (tmux) is Enter", "\n", {keys::kReturn}},
    {"CTRL-@ as the PC reports it", std::string(1, '\0'), {keys::extended(3)}},
    {"several at once", "ab\r", {"a", "b", keys::kReturn}},
};

// Escape sequences of the common terminals, each giving one PC key.
const std::vector<Case> kSequences = {
    {"xterm Up", "\x1b[A", {keys::kUp}},
    {"xterm Down", "\x1b[B", {keys::kDown}},
    {"xterm Right", "\x1b[C", {keys::kRight}},
    {"xterm Left", "\x1b[D", {keys::kLeft}},
    {"xterm Home", "\x1b[H", {keys::kHome}},
    {"xterm End", "\x1b[F", {keys::kEnd}},
    {"xterm Home with a default parameter", "\x1b[1H", {keys::kHome}},
    {"xterm Up with modifier 1 (none)", "\x1b[1;1A", {keys::kUp}},
    {"application cursor Up", "\x1bOA", {keys::kUp}},
    {"application cursor Down", "\x1bOB", {keys::kDown}},
    {"application cursor Right", "\x1bOC", {keys::kRight}},
    {"application cursor Left", "\x1bOD", {keys::kLeft}},
    {"application Home", "\x1bOH", {keys::kHome}},
    {"application End", "\x1bOF", {keys::kEnd}},
    {"screen/tmux Home", "\x1b[1~", {keys::kHome}},
    {"Insert", "\x1b[2~", {keys::kInsert}},
    {"Delete", "\x1b[3~", {keys::kDelete}},
    {"screen/tmux End", "\x1b[4~", {keys::kEnd}},
    {"PgUp", "\x1b[5~", {keys::kPageUp}},
    {"PgDn", "\x1b[6~", {keys::kPageDown}},
    {"rxvt Home", "\x1b[7~", {keys::kHome}},
    {"rxvt End", "\x1b[8~", {keys::kEnd}},
    {"F1 SS3", "\x1bOP", {keys::function_key(1)}},
    {"F2 SS3", "\x1bOQ", {keys::function_key(2)}},
    {"F3 SS3", "\x1bOR", {keys::function_key(3)}},
    {"F4 SS3", "\x1bOS", {keys::function_key(4)}},
    {"F1 VT220", "\x1b[11~", {keys::function_key(1)}},
    {"F2 VT220", "\x1b[12~", {keys::function_key(2)}},
    {"F3 VT220", "\x1b[13~", {keys::function_key(3)}},
    {"F4 VT220", "\x1b[14~", {keys::function_key(4)}},
    {"F5", "\x1b[15~", {keys::function_key(5)}},
    {"F6", "\x1b[17~", {keys::function_key(6)}},
    {"F7", "\x1b[18~", {keys::function_key(7)}},
    {"F8", "\x1b[19~", {keys::function_key(8)}},
    {"F9", "\x1b[20~", {keys::function_key(9)}},
    {"F10", "\x1b[21~", {keys::function_key(10)}},
    {"Linux console F1", "\x1b[[A", {keys::function_key(1)}},
    {"Linux console F3", "\x1b[[C", {keys::function_key(3)}},
    {"Linux console F5", "\x1b[[E", {keys::function_key(5)}},
    {"Shift-Tab", "\x1b[Z", {keys::extended(15)}},
    {"keypad 0", "\x1bOp", {"0"}},
    {"keypad 5", "\x1bOu", {"5"}},
    {"keypad 9", "\x1bOy", {"9"}},
    {"keypad Enter", "\x1bOM", {keys::kReturn}},
    {"keypad plus", "\x1bOk", {"+"}},
    {"keypad minus", "\x1bOm", {"-"}},
    {"keypad star", "\x1bOj", {"*"}},
    {"keypad slash", "\x1bOo", {"/"}},
    {"keypad point", "\x1bOn", {"."}},
};

// Keys with a modifier held, as the PC reports them: zero and a scan code, never the letter.
const std::vector<Case> kModified = {
    {"Alt-x", "\x1bx", {keys::extended(45)}},
    {"Alt-X (with Shift) is the same key", "\x1bX", {keys::extended(45)}},
    {"Alt-q, first of the top row", "\x1bq", {keys::extended(16)}},
    {"Alt-p, last of the top row", "\x1bp", {keys::extended(25)}},
    {"Alt-a",
     "\x1b"
     "a",
     {keys::extended(30)}},
    {"Alt-l", "\x1bl", {keys::extended(38)}},
    {"Alt-z", "\x1bz", {keys::extended(44)}},
    {"Alt-m", "\x1bm", {keys::extended(50)}},
    {"Alt-y is no Y", "\x1by", {keys::extended(21)}},
    {"Alt-n is no N", "\x1bn", {keys::extended(49)}},
    {"Alt-1",
     "\x1b"
     "1",
     {keys::extended(120)}},
    {"Alt-0",
     "\x1b"
     "0",
     {keys::extended(129)}},
    {"Alt-! is Alt-1", "\x1b!", {keys::extended(120)}},
    {"Alt-minus", "\x1b-", {keys::extended(130)}},
    {"Alt-equals", "\x1b=", {keys::extended(131)}},
    {"Alt-slash", "\x1b/", {keys::extended(53)}},
    {"Alt-blank is the blank", "\x1b ", {" "}},
    {"Ctrl-Up", "\x1b[1;5A", {keys::extended(141)}},
    {"Ctrl-Left", "\x1b[1;5D", {keys::extended(115)}},
    {"Ctrl-Right", "\x1b[1;5C", {keys::extended(116)}},
    {"Alt-Down", "\x1b[1;3B", {keys::extended(160)}},
    {"Ctrl-Alt-Home counts as Alt", "\x1b[1;7H", {keys::extended(151)}},
    {"Meta-End counts as Alt", "\x1b[1;9F", {keys::extended(159)}},
    {"Shift-Right is Right, as on the PC", "\x1b[1;2C", {keys::kRight}},
    {"Ctrl-Shift-Left counts as Ctrl", "\x1b[1;6D", {keys::extended(115)}},
    {"Ctrl-Delete", "\x1b[3;5~", {keys::extended(147)}},
    {"Ctrl-PgUp", "\x1b[5;5~", {keys::extended(132)}},
    {"Alt-Insert", "\x1b[2;3~", {keys::extended(162)}},
    {"Shift-F1", "\x1b[1;2P", {keys::extended(84)}},
    {"Ctrl-F1", "\x1b[1;5P", {keys::extended(94)}},
    {"Alt-F4", "\x1b[1;3S", {keys::extended(107)}},
    {"Shift-F5", "\x1b[15;2~", {keys::extended(88)}},
    {"Ctrl-F10", "\x1b[21;5~", {keys::extended(103)}},
    {"Alt-F10", "\x1b[21;3~", {keys::extended(113)}},
    {"F11", "\x1b[23~", {keys::extended(133)}},
    {"F12", "\x1b[24~", {keys::extended(134)}},
    {"Shift-F12", "\x1b[24;2~", {keys::extended(136)}},
    {"older xterm Ctrl-F1", "\x1bO5P", {keys::extended(94)}},
    {"older xterm Alt-Up", "\x1bO3A", {keys::extended(152)}},
    {"rxvt Shift-Insert is Insert", "\x1b[2$", {keys::kInsert}},
    {"rxvt Ctrl-Insert", "\x1b[2^", {keys::extended(146)}},
    {"rxvt Ctrl-Shift-Insert counts as Ctrl", "\x1b[2@", {keys::extended(146)}},
    {"rxvt Shift-Up is Up", "\x1b[a", {keys::kUp}},
    {"rxvt Ctrl-Left", "\x1bOd", {keys::extended(115)}},
};

// Sequences that are no key of ours: each is dropped whole, and the "z" after it comes through.
const std::vector<Case> kDropped = {
    {"unknown tilde number", "\x1b[99~", {}},
    {"tilde without a number", "\x1b[~", {}},
    {"device attributes reply", "\x1b[?1;2c", {}},
    {"mouse report", "\x1b[<0;12;5M", {}},
    {"window size reply", "\x1b[8;25;80t", {}},
    {"bracketed paste start", "\x1b[200~", {}},
    {"focus in", "\x1b[I", {}},
    {"SS3 with two numbers", "\x1bO1;5P", {}},
    {"keypad 5 as Begin", "\x1bOE", {}},
    {"Linux console keypad 5", "\x1b[G", {}},
    {"Linux console unknown", "\x1b[[Z", {}},
    {"Linux console with digits", "\x1b[[12A", {}},
    {"intermediate byte", "\x1b[1 q", {}},
    {"Alt-é: no key of the PC", "\x1b\xc3\xa9", {}},
    {"parameter runaway", "\x1b[" + std::string(40, '1') + "A", {}},
};

// Uses a fresh decoder for each call, so no row can leave state behind for the next. The closing
// on_timeout at 1000 is far past the default 50 ms, so an ESC left at the end comes out as Escape.
Keys decode_at_once(const std::string& bytes) {
  KeyDecoder d;
  Keys keys = d.feed(bytes, 0);
  Keys late = d.on_timeout(1000);
  keys.insert(keys.end(), late.begin(), late.end());
  return keys;
}

// Hands over one byte per read, so a sequence or character is completed only if the decoder keeps
// its state between calls. The 1 ms steps stay well below the timeout.
Keys decode_byte_by_byte(const std::string& bytes) {
  KeyDecoder d;
  Keys keys;
  std::int64_t t = 0;
  for (char c : bytes) {
    // Building the string by length keeps a zero byte, which a C string would lose.
    Keys k = d.feed(std::string(1, c), t++);  // each byte 1 ms after the one before
    keys.insert(keys.end(), k.begin(), k.end());
  }
  // The last byte came at t - 1, so it has waited 1001 ms here, however long the input was.
  Keys late = d.on_timeout(t + 1000);
  keys.insert(keys.end(), late.begin(), late.end());
  return keys;
}

// The tail goes behind every row's bytes and its keys behind the row's keys. A decoder that
// swallows too much loses part of the tail, and one that ends a sequence too early shows stray
// keys in front of it.
void check_table(const std::vector<Case>& table, const std::string& tail, const Keys& tail_keys) {
  for (const Case& c : table) {
    Keys want = c.keys;
    want.insert(want.end(), tail_keys.begin(), tail_keys.end());
    EXPECT_EQ(show(decode_at_once(c.bytes + tail)), show(want)) << c.what << " (one read)";
    EXPECT_EQ(show(decode_byte_by_byte(c.bytes + tail)), show(want)) << c.what << " (byte by byte)";
  }
}

TEST(KeyDecoder, PlainKeys) { check_table(kPlainKeys, "", {}); }

TEST(KeyDecoder, SequencesGivePcScanCodes) { check_table(kSequences, "", {}); }

// For Up the input is ESC [ A x CR, which must give Up, x and Enter: the A closes the sequence, so
// the x is typing again.
TEST(KeyDecoder, SequenceFollowedByTypingLeavesTheTypingAlone) { check_table(kSequences, "x\r", {"x", "\r"}); }

// With the tail, Alt-x is ESC x z and must give scan code 45 and then a plain z, which shows that
// an ESC reaches no further than one character.
TEST(KeyDecoder, ModifiedKeysGiveThePcScanCodes) { check_table(kModified, "z", {"z"}); }

// ESC [ and ESC O open longer sequences but are also what Alt-[ and Alt-O send, and only silence
// tells the two apart. After 50 ms they therefore give scan codes 26 and 24 instead of being
// dropped. Using the same decoder for both shows that settling the first leaves nothing behind.
TEST(KeyDecoder, EscapeBracketOrEscapeOAloneWasAlt) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed("\x1b[", 0).empty());
  EXPECT_EQ(show(d.on_timeout(50)), show({keys::extended(26)}));
  EXPECT_TRUE(d.feed("\x1bO", 100).empty());
  EXPECT_EQ(show(d.on_timeout(150)), show({keys::extended(24)}));
}

// Only the z may come through. If the mouse report were given up at its first semicolon, 12;5M
// would turn up as typing; the runaway row must likewise be skipped up to and including its A.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) { check_table(kDropped, "z", {"z"}); }

// One read may hold many keys: they must come out in order of arrival, with plain typing resumed
// after each final byte.
TEST(KeyDecoder, SequencesBetweenOtherKeysInOneRead) {
  EXPECT_EQ(show(decode_at_once("a\x1b[Ab\x1b[1;5Cc\x1bOPd")),
            show({"a", keys::kUp, "b", keys::extended(116), "c", keys::function_key(1), "d"}));
}

// A control byte drops the sequence under way and is then decoded afresh. So CTRL-Q after ESC [ 1
// still counts, and a second ESC opens a sequence of its own, here Down.
TEST(KeyDecoder, ControlByteBreaksOffASequenceAndCountsOnItsOwn) {
  EXPECT_EQ(show(decode_at_once("\x1b[1\x11")), show({keys::kCtrlQ}));
  EXPECT_EQ(show(decode_at_once("\x1b[1;\x1b[B")), show({keys::kDown}));
  // ESC O would be Alt-O after a silence, but broken off by a control byte it gives no key.
  EXPECT_EQ(show(decode_at_once("\x1bO\x03")), show({"\x03"}));
}

// ESC before a control byte is neither Alt nor the start of a sequence, so Escape comes first and
// the other byte is decoded on its own.
TEST(KeyDecoder, EscapeFollowedByAControlKeyStoodAlone) {
  EXPECT_EQ(show(decode_at_once("\x1b\r")), show({keys::kEscape, keys::kReturn}));
  EXPECT_EQ(show(decode_at_once("\x1b\x11")), show({keys::kEscape, keys::kCtrlQ}));
  // The second ESC waits like any other and becomes a key only through the closing on_timeout;
  // with [A behind it, as in the next check, it opens the sequence for Up.
  EXPECT_EQ(show(decode_at_once("\x1b\x1b")), show({keys::kEscape, keys::kEscape}));
  EXPECT_EQ(show(decode_at_once("\x1b\x1b[A")), show({keys::kEscape, keys::kUp}));
}

// As Case, with UTF-8 text for input. No keys means the bytes form no valid character, while a
// valid one without a usable code expects kUntypable.
struct TypedCase {
  const char* what;
  std::string utf8;
  Keys keys;
};

// Malformed input must give no key at all: C0 AF is a slash spelled in too many bytes, ED A0 80 is
// the surrogate D800, and F4 90 80 80 is 110000 hex, one past the last code point. A byte that
// breaks off a character is not lost with it but decoded anew.
TEST(KeyDecoder, TypedCharactersBecomeTheirCp437Codes) {
  const std::vector<TypedCase> table = {
      {"e acute", "\xc3\xa9", {"\x82"}},
      {"o circumflex", "\xc3\xb4", {"\x93"}},
      {"u diaeresis", "\xc3\xbc", {"\x81"}},
      {"capital E acute", "\xc3\x89", {"\x90"}},
      {"pound sign", "\xc2\xa3", {"\x9c"}},
      {"light shade", "\xe2\x96\x91", {"\xb0"}},
      {"double horizontal", "\xe2\x95\x90", {"\xcd"}},
      {"no-break space", "\xc2\xa0", {"\xff"}},
      {"euro sign: not in the code page", "\xe2\x82\xac", {keys::kUntypable}},
      {"emoji: not in the code page", "\xf0\x9f\x8d\xb7", {keys::kUntypable}},
      {"smiley glyph of code 1 is no CTRL-A", "\xe2\x98\xba", {keys::kUntypable}},
      {"left-pointer glyph of code 17 is no CTRL-Q", "\xe2\x97\x84", {keys::kUntypable}},
      {"house glyph of code 127 is no Backspace", "\xe2\x8c\x82", {keys::kUntypable}},
      {"stray continuation byte", "\x80", {}},
      {"byte that never starts a character", "\xff", {}},
      {"overlong slash", "\xc0\xaf", {}},
      {"overlong three-byte", "\xe0\x80\xa9", {}},
      {"surrogate", "\xed\xa0\x80", {}},
      {"beyond Unicode", "\xf4\x90\x80\x80", {}},
      {"character broken off by a letter",
       "\xc3"
       "a",
       {"a"}},
      {"character broken off by ESC sequence", "\xe2\x95\x1b[A", {keys::kUp}},
      {"mixed", "Ch\xc3\xa2teau", {"C", "h", "\x83", "t", "e", "a", "u"}},
  };
  for (const TypedCase& c : table) {
    EXPECT_EQ(show(decode_at_once(c.utf8)), show(c.keys)) << c.what;
    EXPECT_EQ(show(decode_byte_by_byte(c.utf8)), show(c.keys)) << c.what << " byte by byte";
  }
}

// The limit is inclusive: an ESC fed at 1000 is still open at 1049 and becomes Escape at 1050.
// Settling clears the state, so there is no deadline afterwards and a later on_timeout does not
// report the key again.
TEST(KeyDecoder, LoneEscapeIsKnownByItsTimeout) {
  KeyDecoder d;  // 50 ms
  EXPECT_TRUE(d.feed("\x1b", 1000).empty());
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.deadline_ms(), 1050);
  EXPECT_TRUE(d.on_timeout(1049).empty());
  EXPECT_EQ(show(d.on_timeout(1050)), show({keys::kEscape}));
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.deadline_ms(), std::nullopt);
  EXPECT_TRUE(d.on_timeout(5000).empty());
}

// Each byte starts the wait anew. The bracket at 49 moves the deadline from 50 to 99, so the A at
// 98 still completes Up although the ESC is by then 98 ms old.
TEST(KeyDecoder, SequenceArrivingWithinTheTimeoutIsOneKey) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed("\x1b", 0).empty());
  EXPECT_TRUE(d.feed("[", 49).empty());
  EXPECT_EQ(d.deadline_ms(), 99);  // measured from the latest byte
  EXPECT_EQ(show(d.feed("A", 98)), show({keys::kUp}));
}

// feed compares the time with the deadline before it looks at the new bytes, so the result does
// not depend on the caller having called on_timeout promptly. A wait of exactly 50 ms already
// counts as over.
TEST(KeyDecoder, BytesAfterTheTimeoutAreKeysOfTheirOwn) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed("\x1b", 0).empty());
  // Nobody called on_timeout, but the ESC had waited 50 ms before "[A" came: ESC, '[', 'A'.
  EXPECT_EQ(show(d.feed("[A", 50)), show({keys::kEscape, "[", "A"}));
}

// With a parameter read this can no longer be Alt-[, so the timeout yields nothing. It must still
// clear the state, or the A at 60 would be taken as the final byte instead of as typing.
TEST(KeyDecoder, UnfinishedSequenceIsDroppedAtTheTimeout) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed("\x1b[1;", 0).empty());
  EXPECT_TRUE(d.on_timeout(50).empty());
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(show(d.feed("A", 60)), show({"A"}));
}

TEST(KeyDecoder, UnfinishedCharacterIsDroppedAtTheTimeout) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed("\xc3", 0).empty());
  EXPECT_TRUE(d.on_timeout(50).empty());
  EXPECT_EQ(show(d.feed("\xa9", 60)), show({}));  // the late continuation byte is stray
  // The same two bytes 1 ms apart give 0x82, so the half dropped earlier has left no trace.
  EXPECT_EQ(show(d.feed("\xc3", 70)), show({}));
  EXPECT_EQ(show(d.feed("\xa9", 71)), show({"\x82"}));
}

// At 299 the ESC has not yet waited out 300 ms, so neither on_timeout nor feed may settle it, and
// OP completes F1.
TEST(KeyDecoder, TimeoutCanBeChanged) {
  KeyDecoder slow(300);
  EXPECT_TRUE(slow.feed("\x1b", 0).empty());
  EXPECT_TRUE(slow.on_timeout(299).empty());
  EXPECT_EQ(show(slow.feed("OP", 299)), show({keys::function_key(1)}));

  // With a timeout of zero an ESC is due the moment it arrives, yet feed leaves it pending until
  // on_timeout is called, even with the same time.
  KeyDecoder instant(0);
  EXPECT_TRUE(instant.feed("\x1b", 10).empty());
  EXPECT_EQ(show(instant.on_timeout(10)), show({keys::kEscape}));
  // Within one read a sequence is still one key.
  EXPECT_EQ(show(instant.feed("\x1b[B", 20)), show({keys::kDown}));
}

}  // namespace
}  // namespace corklore::test
