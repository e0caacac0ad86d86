/*
 * Keeps a stream as a list of byte strings with one selected part and a read position in it.
 * SelectPart and SetPartCount move the selection and rewind reading; Write appends to the selected
 * part and ReadLine consumes it. Save writes the part count, then each part's length and bytes, as
 * 32-bit little-endian numbers. Load parses that layout back and raises InvalidInput on any
 * mismatch.
 */
#include "host/MultiPartStream.h"

#include <cstdint>
#include <stdexcept>

#include "host/Error.h"

namespace vela::host {

namespace {

void AppendU32(std::string& out, uint32_t v) {
  // Least significant byte first: 3 becomes the bytes 03 00 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The 32-bit little-endian number at `at`, moving `at` past it.
uint32_t ReadU32(std::string_view bytes, size_t& at, const char* what) {
  // at moves only after such a check, so it never passes bytes.size() and the subtraction cannot
  // wrap.
  if (bytes.size() - at < 4) {
    throw InvalidInput(std::string("multi-part stream ends inside ") + what);
  }
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]))
         << (8 * i);
  }
  at += 4;
  return v;
}

}  // namespace

void MultiPartStream::SetPartCount(size_t count) {
  parts_.resize(count);
  // After SetPartCount(0), every Write, Bytes and ReadLine raises std::out_of_range until parts
  // are added.
  selected_ = 0;
  read_at_ = 0;
}

void MultiPartStream::SelectPart(size_t index) {
  if (index >= parts_.size()) {
    throw std::out_of_range("multi-part stream has no part " + std::to_string(index));
  }
  selected_ = index;
  read_at_ = 0;
}

void MultiPartStream::Write(std::string_view bytes) {
  if (selected_ >= parts_.size()) throw std::out_of_range("multi-part stream has no parts");
  parts_[selected_].append(bytes);
}

void MultiPartStream::WriteLine(std::string_view text) {
  Write(text);
  Write("\n");
}

const std::string& MultiPartStream::Bytes() const {
  if (selected_ >= parts_.size()) throw std::out_of_range("multi-part stream has no parts");
  return parts_[selected_];
}

std::optional<std::string> MultiPartStream::ReadLine() {
  const std::string& p = Bytes();
  if (read_at_ >= p.size()) return std::nullopt;
  size_t end = p.find('\n', read_at_);
  // next steps past the line feed. For "RW\n" the first call returns "RW" and leaves read_at_ at
  // 3, the part's size, so the second call returns nothing rather than an empty line.
  const size_t next = end == std::string::npos ? p.size() : end + 1;
  if (end == std::string::npos) end = p.size();
  std::string line = p.substr(read_at_, end - read_at_);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  read_at_ = next;
  return line;
}

std::string MultiPartStream::Save() const {
  std::string out;
  AppendU32(out, static_cast<uint32_t>(parts_.size()));
  for (const std::string& p : parts_) {
    if (p.size() > UINT32_MAX) throw InvalidInput("multi-part stream part larger than 4 GiB");
    AppendU32(out, static_cast<uint32_t>(p.size()));
    out += p;
  }
  return out;
}

MultiPartStream MultiPartStream::Load(std::string_view bytes) {
  size_t at = 0;
  const uint32_t count = ReadU32(bytes, at, "its part count");
  // The count is capped before reserve, so a claimed count cannot drive a large allocation.
  if (count > kMaxParts) {
    throw InvalidInput("multi-part stream claims " + std::to_string(count) + " parts (at most " +
                       std::to_string(kMaxParts) + ")");
  }
  MultiPartStream m;
  m.parts_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t n = ReadU32(bytes, at, "a part length");
    // Refused before substr, which would otherwise silently cut a length beyond the remaining
    // bytes short.
    if (bytes.size() - at < n) {
      throw InvalidInput("multi-part stream part " + std::to_string(i) + " claims " +
                         std::to_string(n) + " bytes, " + std::to_string(bytes.size() - at) +
                         " are left");
    }
    m.parts_.emplace_back(bytes.substr(at, n));
    at += n;
  }
  // Leftover bytes mean the input is not what Save made, so they are refused, not ignored.
  if (at != bytes.size()) {
    throw InvalidInput("multi-part stream has " + std::to_string(bytes.size() - at) +
                       " bytes after its last part");
  }
  return m;
}

}  // namespace vela::host
