/*
 * Turns an input stream of unknown or given encoding into UTF-8, piece by piece. The constructor
 * reads enough bytes into raw_ to settle the encoding; read then converts what raw_ holds,
 * refilling it as it runs low, and appends the result to the caller's string until it returns
 * false. A UTF-16 unit or surrogate pair split between two pieces is carried over in raw_ and
 * pending_high_, so the pieces need no alignment.
 */
#include "tools/text_input.h"

#include "base/cp437.h"
#include "base/utf8.h"

namespace corklore {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

// Windows-1252 at 0x80-0x9F, where ISO-8859-1 has control codes; 0 where it has nothing.
constexpr char32_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// True when `b` is UTF-8 throughout; a sequence cut off by the end of `b` counts as UTF-8.
bool is_utf8(std::string_view b) {
  for (std::size_t i = 0; i < b.size();) {
    const std::optional<utf8::Lead> first = utf8::lead(static_cast<unsigned char>(b[i]));
    if (!first) return false;
    const auto extra = static_cast<std::size_t>(first->continuation);
    for (std::size_t k = 1; k <= extra; ++k) {
      // The bytes examined can end inside a character, as when a piece stops after the 0xC3 of
      // "é", and that must not make the whole text windows-1252.
      if (i + k >= b.size()) return true;
      if (!utf8::is_continuation(static_cast<unsigned char>(b[i + k]))) return false;
    }
    i += 1 + extra;
  }
  return true;
}

}  // namespace

void append_8bit_as_utf8(std::string& out, std::string_view bytes, TextEncoding encoding) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
      continue;
    }
    // ISO-8859-1 bytes equal their code points, so only 0x80 to 0x9F need the table: 0x80 becomes
    // U+20AC in windows-1252 but stays U+0080 in latin1.
    char32_t cp = c;
    if (c < 0xA0 && encoding == TextEncoding::Windows1252)
      cp = kWindows1252High[c - 0x80] ? kWindows1252High[c - 0x80] : 0xFFFD;
    cp437::append_utf8(out, cp);
  }
}

std::string_view encoding_name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8WithMark: return "UTF-8";
    case TextEncoding::Utf8: return "UTF-8 without a byte-order mark";
    case TextEncoding::Utf16LittleEndian: return "UTF-16 (little-endian)";
    case TextEncoding::Utf16BigEndian: return "UTF-16 (big-endian)";
    case TextEncoding::Windows1252: return "windows-1252";
    case TextEncoding::Latin1: return "ISO-8859-1 (latin1)";
  }
  return "";
}

TextEncoding detect_encoding(std::string_view b) {
  if (b.starts_with("\xEF\xBB\xBF")) return TextEncoding::Utf8WithMark;
  if (b.starts_with("\xFF\xFE")) return TextEncoding::Utf16LittleEndian;
  if (b.starts_with("\xFE\xFF")) return TextEncoding::Utf16BigEndian;
  // Without a mark: a header of plain letters in UTF-16 has a zero byte in every pair.
  const std::size_t pairs = std::min<std::size_t>(b.size() / 2, 64);
  // Zeros are counted by position in up to 64 pairs; at least three quarters must be zero on one
  // side and none on the other. "name" in little-endian UTF-16 gives 4 pairs with 4 zeros second,
  // and 16 >= 12. The quarter left over allows for letters beyond U+00FF.
  std::size_t zero_first = 0, zero_second = 0;
  for (std::size_t p = 0; p < pairs; ++p) {
    zero_first += b[2 * p] == '\0';
    zero_second += b[2 * p + 1] == '\0';
  }
  if (pairs >= 2 && zero_second * 4 >= pairs * 3 && zero_first == 0) return TextEncoding::Utf16LittleEndian;
  if (pairs >= 2 && zero_first * 4 >= pairs * 3 && zero_second == 0) return TextEncoding::Utf16BigEndian;
  return is_utf8(b) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

TextInput::TextInput(std::istream& in, std::optional<TextEncoding> given) : in_(in) {
  // A whole piece tells windows-1252 from UTF-8: the header alone is often plain ASCII.
  while (raw_.size() < (given ? 4 : kPiece) && read_raw()) {}
  encoding_ = given ? *given : detect_encoding(raw_);
  if (encoding_ == TextEncoding::Utf8 && raw_.starts_with("\xEF\xBB\xBF")) encoding_ = TextEncoding::Utf8WithMark;
  // A UTF-16 mark is taken off here, since read would turn it into a U+FEFF; a UTF-8 mark stays in
  // raw_ and comes out with the text.
  if (encoding_ == TextEncoding::Utf16LittleEndian && raw_.starts_with("\xFF\xFE")) raw_.erase(0, 2);
  if (encoding_ == TextEncoding::Utf16BigEndian && raw_.starts_with("\xFE\xFF")) raw_.erase(0, 2);
}

bool TextInput::read_raw() {
  if (ended_) return false;
  char piece[kPiece];
  in_.read(piece, sizeof piece);
  const auto got = static_cast<std::size_t>(in_.gcount());
  raw_.append(piece, got);
  if (in_.bad()) throw std::ios_base::failure("the input cannot be read");
  // A short read sets the stream's fail state, so the last piece is still reported with got > 0
  // and the next call answers false.
  if (!in_) ended_ = true;
  return got > 0;
}

bool TextInput::read(std::string& out) {
  if (raw_.size() < 2) read_raw();
  if (raw_.empty()) {
    if (pending_high_) {
      cp437::append_utf8(out, 0xFFFD);
      pending_high_ = 0;
      return true;
    }
    return false;
  }
  if (encoding_ == TextEncoding::Utf8 || encoding_ == TextEncoding::Utf8WithMark) {
    out += raw_;
    raw_.clear();
    return true;
  }
  if (encoding_ == TextEncoding::Windows1252 || encoding_ == TextEncoding::Latin1) {
    append_8bit_as_utf8(out, raw_, encoding_);
    raw_.clear();
    return true;
  }
  const bool little = encoding_ == TextEncoding::Utf16LittleEndian;
  std::size_t i = 0;
  for (; i + 1 < raw_.size(); i += 2) {
    const auto a = static_cast<unsigned char>(raw_[i]), b = static_cast<unsigned char>(raw_[i + 1]);
    const char32_t unit = little ? (a | (b << 8)) : ((a << 8) | b);
    if (pending_high_) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // Example: D83C then DF77 gives 0x10000 + (0x3C << 10) + 0x377 = 0x1F377.
        cp437::append_utf8(out, 0x10000 + ((pending_high_ - 0xD800) << 10) + (unit - 0xDC00));
        pending_high_ = 0;
        continue;
      }
      // The high surrogate had no partner; the current unit is not dropped but goes on to the
      // checks below, where it may itself open a pair.
      cp437::append_utf8(out, 0xFFFD);
      pending_high_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) pending_high_ = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF) cp437::append_utf8(out, 0xFFFD);
    else cp437::append_utf8(out, unit);
  }
  raw_.erase(0, i);  // an odd byte waits for the next piece
  if (ended_ && raw_.size() == 1) {
    cp437::append_utf8(out, 0xFFFD);
    raw_.clear();
  }
  return true;
}

}  // namespace corklore
