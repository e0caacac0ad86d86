#include "platform/Digest.h"

#include <gtest/gtest.h>

namespace vela::platform {
namespace {

// Test vectors of RFC 1321 and FIPS 180-2.
TEST(Digest, KnownVectorsAndReuse) {
  using A = Digest::Algorithm;
  EXPECT_EQ(Digest::Hex(Digest::Of(A::kMd5, "")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Digest::Hex(Digest::Of(A::kMd5, "abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Digest::Hex(Digest::Of(A::kSha256, "abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  // One object, many digests: parts add up to the whole, and Reset starts afresh.
  Digest md5(A::kMd5);
  md5.Update("message ");
  md5.Update("digest");
  EXPECT_EQ(Digest::Hex(md5.Final()), "f96b697d7cb7938d525a2f31aaf161d0");
  md5.Reset();
  md5.Update("a");
  EXPECT_EQ(Digest::Hex(md5.Final()), "0cc175b9c0f1b6a831c399e269772661");
}

}  // namespace
}  // namespace vela::platform
