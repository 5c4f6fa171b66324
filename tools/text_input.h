#pragma once
// Text read from a file or standard input in pieces, as UTF-8 whatever it was saved as.
// Spreadsheet programs save "Unicode text" as UTF-16 (little-endian, with a byte-order mark)
// and CSV as UTF-8 with or without a mark; web downloads are often windows-1252. The encoding
// is found from the first bytes, or given.

#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace corklore {

enum class TextEncoding { Utf8WithMark, Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1252, Latin1 };

// "UTF-8", "UTF-8 without a byte-order mark", "UTF-16 (little-endian)", ...
std::string_view encoding_name(TextEncoding encoding);

// The encoding of a text from its first bytes: a byte-order mark, or else UTF-16 when zero
// bytes stand at every other place (text in the Latin alphabet), else windows-1252 when the
// bytes are no UTF-8 (a sequence cut off at the end of `first_bytes` aside), else UTF-8.
TextEncoding detect_encoding(std::string_view first_bytes);

// Appends the windows-1252 (or ISO-8859-1) text `bytes` to `out` as UTF-8.
void append_8bit_as_utf8(std::string& out, std::string_view bytes, TextEncoding encoding);

class TextInput {
 public:
  // Reads the first piece of `in` to find the encoding, unless `given` names it (a
  // byte-order mark of the given encoding is dropped all the same).
  explicit TextInput(std::istream& in, std::optional<TextEncoding> given = std::nullopt);
  TextEncoding encoding() const { return encoding_; }
  // Appends the next piece of the text, in UTF-8 (a UTF-8 byte-order mark kept, a UTF-16
  // one dropped), to `out`; false at the end. A UTF-16 code unit that pairs with nothing
  // becomes U+FFFD. A read error of the stream is std::ios_base::failure.
  bool read(std::string& out);

 private:
  bool read_raw();
  std::istream& in_;
  TextEncoding encoding_;
  std::string raw_;            // bytes read but not yet handed on
  char32_t pending_high_ = 0;  // a UTF-16 high surrogate waiting for its pair
  bool ended_ = false;
};

}  // namespace corklore
