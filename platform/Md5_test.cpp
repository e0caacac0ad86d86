/*
 * Checks Hex, and also Reset, Update and HexFinal on the same reused context, against known
 * reference digests.
 */
#include "platform/Md5.h"

#include <gtest/gtest.h>

namespace vela::platform {
namespace {

TEST(Md5, DigestsMatchTheReferenceVectors) {
  // RFC 1321, appendix A.5.
  struct Case {
    std::string in, hex;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  Md5 md5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(md5.Hex(c.in), c.hex);
    // The same context, fed in pieces.
    md5.Reset();
    // Feeding one byte per Update shows that splitting the input leaves the digest unchanged, and
    // that Reset after Hex starts cleanly.
    for (char ch : c.in) md5.Update(std::string_view(&ch, 1));
    EXPECT_EQ(md5.HexFinal(), c.hex);
  }
}

}  // namespace
}  // namespace vela::platform
