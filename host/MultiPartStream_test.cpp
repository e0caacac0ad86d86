// The multi-part stream's byte layout, written down by hand, and the refusal of malformed bytes.
#include "host/MultiPartStream.h"

#include <gtest/gtest.h>

#include "host/Error.h"

namespace vela::host {
namespace {

// Builds the little-endian 4-byte form by hand, apart from the code under test, so U32(3) is
// "\x03\0\0\0".
std::string U32(uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

TEST(MultiPartStream, SavesCountThenLengthAndBytesOfEachPart) {
  MultiPartStream m;
  m.SetPartCount(3);
  m.SelectPart(0);
  m.WriteLine("RW");
  m.SelectPart(2);
  m.Write("1\n2");
  // Part 0 is "RW\n" with length 3. Part 1 was never written and saves as length 0 with no bytes.
  // Part 2 is "1\n2" with length 3.
  const std::string expected = U32(3) + U32(3) + "RW\n" + U32(0) + U32(3) + "1\n2";
  EXPECT_EQ(m.Save(), expected);

  MultiPartStream back = MultiPartStream::Load(expected);
  ASSERT_EQ(back.PartCount(), 3u);
  back.SelectPart(2);
  EXPECT_EQ(back.ReadLine(), "1");
  EXPECT_EQ(back.ReadLine(), "2");  // a last line without its line feed
  EXPECT_EQ(back.ReadLine(), std::nullopt);
  back.SelectPart(1);
  EXPECT_EQ(back.ReadLine(), std::nullopt);
  back.SelectPart(0);
  EXPECT_EQ(back.ReadLine(), "RW");
  // Part indices run 0 to 2, so 3 lies beyond the last part.
  EXPECT_THROW(back.SelectPart(3), std::out_of_range);
}

TEST(MultiPartStream, RefusesMalformedBytes) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each case breaks one rule of Load: too few bytes for a count or length, a length beyond the
  // bytes, a count above kMaxParts, or bytes left over.
  const Case cases[] = {
      {"empty", ""},
      {"count cut short", std::string("\x01\x00", 2)},
      {"length cut short", U32(1) + std::string("\x05", 1)},
      {"part longer than the bytes", U32(1) + U32(5) + "abc"},
      {"huge length", U32(1) + U32(0xFFFFFFFFu) + "abc"},
      {"17 parts", U32(17) +
                       [] {
                         std::string s;
                         for (int i = 0; i < 17; ++i) s += U32(0);
                         return s;
                       }()},
      {"bytes after the last part", U32(1) + U32(1) + "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(MultiPartStream::Load(c.bytes), InvalidInput);
  }
  // The boundaries that must load: zero parts, and exactly kMaxParts parts of length 0.
  EXPECT_EQ(MultiPartStream::Load(U32(0)).PartCount(), 0u);
  std::string sixteen = U32(16);
  for (int i = 0; i < 16; ++i) sixteen += U32(0);
  EXPECT_EQ(MultiPartStream::Load(sixteen).PartCount(), 16u);
}

}  // namespace
}  // namespace vela::host
