#include "tools/text_input.h"

#include "base/cp437.h"

namespace corklore {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

std::string_view encoding_name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8WithMark: return "UTF-8";
    case TextEncoding::Utf8: return "UTF-8 without a byte-order mark";
    case TextEncoding::Utf16LittleEndian: return "UTF-16 (little-endian)";
    case TextEncoding::Utf16BigEndian: return "UTF-16 (big-endian)";
  }
  return "";
}

TextEncoding detect_encoding(std::string_view b) {
  if (b.starts_with("\xEF\xBB\xBF")) return TextEncoding::Utf8WithMark;
  if (b.starts_with("\xFF\xFE")) return TextEncoding::Utf16LittleEndian;
  if (b.starts_with("\xFE\xFF")) return TextEncoding::Utf16BigEndian;
  // Without a mark: a header of plain letters in UTF-16 has a zero byte in every pair.
  const std::size_t pairs = std::min<std::size_t>(b.size() / 2, 64);
  std::size_t zero_first = 0, zero_second = 0;
  for (std::size_t p = 0; p < pairs; ++p) {
    zero_first += b[2 * p] == '\0';
    zero_second += b[2 * p + 1] == '\0';
  }
  if (pairs >= 2 && zero_second * 4 >= pairs * 3 && zero_first == 0) return TextEncoding::Utf16LittleEndian;
  if (pairs >= 2 && zero_first * 4 >= pairs * 3 && zero_second == 0) return TextEncoding::Utf16BigEndian;
  return TextEncoding::Utf8;
}

TextInput::TextInput(std::istream& in) : in_(in) {
  while (raw_.size() < 128 && read_raw()) {
  }
  encoding_ = detect_encoding(raw_);
  if (encoding_ == TextEncoding::Utf16LittleEndian || encoding_ == TextEncoding::Utf16BigEndian) {
    if (raw_.starts_with("\xFF\xFE") || raw_.starts_with("\xFE\xFF")) raw_.erase(0, 2);
  }
}

bool TextInput::read_raw() {
  if (ended_) return false;
  char piece[kPiece];
  in_.read(piece, sizeof piece);
  const auto got = static_cast<std::size_t>(in_.gcount());
  raw_.append(piece, got);
  if (in_.bad()) throw std::ios_base::failure("the input cannot be read");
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
  const bool little = encoding_ == TextEncoding::Utf16LittleEndian;
  std::size_t i = 0;
  for (; i + 1 < raw_.size(); i += 2) {
    const auto a = static_cast<unsigned char>(raw_[i]), b = static_cast<unsigned char>(raw_[i + 1]);
    const char32_t unit = little ? (a | (b << 8)) : ((a << 8) | b);
    if (pending_high_) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        cp437::append_utf8(out, 0x10000 + ((pending_high_ - 0xD800) << 10) + (unit - 0xDC00));
        pending_high_ = 0;
        continue;
      }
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
