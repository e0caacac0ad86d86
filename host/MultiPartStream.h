// A stream of numbered parts (0, 1, …): the caller sets the part count, selects a part and writes
// into it or reads it line by line; the whole saves itself into bytes and loads from them, so a
// stream can be stored inside a part of another one. The byte layout is in
// docs/multipart-stream.md: the part count, then each part's length and bytes, as 32-bit
// little-endian numbers.
//
//   MultiPartStream m;
//   m.SetPartCount(2);
//   m.SelectPart(0);
//   m.WriteLine("RW");
//   std::string bytes = m.Save();
//   MultiPartStream back = MultiPartStream::Load(bytes);  // InvalidInput when malformed
//   back.SelectPart(0);
//   while (auto line = back.ReadLine()) use(*line);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::host {

class MultiPartStream {
 public:
  // The most parts a loaded stream may hold; more is refused as malformed.
  static constexpr size_t kMaxParts = 16;

  size_t PartCount() const { return parts_.size(); }
  // Grows with empty parts or drops the last ones; the selection moves to part 0.
  void SetPartCount(size_t count);
  // Selects a part for writing and reading and rewinds its reading position. Raises
  // std::out_of_range for a part that does not exist.
  void SelectPart(size_t index);
  size_t SelectedPart() const { return selected_; }

  // Appends to the selected part.
  void Write(std::string_view bytes);
  // Appends the text and a line feed.
  void WriteLine(std::string_view text);
  // The next line of the selected part (without its line feed; a carriage return before it is
  // dropped); nothing at the part's end. A last line without a line feed is a line.
  std::optional<std::string> ReadLine();
  // The bytes of the selected part.
  const std::string& Bytes() const;

  // The whole stream as bytes.
  std::string Save() const;
  // A stream from bytes that Save made. Raises InvalidInput when they are not such bytes: fewer
  // bytes than a count or length says, more than kMaxParts parts, bytes left over at the end.
  static MultiPartStream Load(std::string_view bytes);

 private:
  std::vector<std::string> parts_;
  size_t selected_ = 0;
  size_t read_at_ = 0;
};

}  // namespace vela::host
