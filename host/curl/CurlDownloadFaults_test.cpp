// A download from a real FTP server on loopback with each local file operation failing in turn:
// the file arrives whole under its name or not at all, and no temporary file stays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/curl/CurlTransfer.h"
#include "host/testing/FaultyHost.h"
#include "host/testing/FtpServer.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CurlDownload, EachFailingFileOperationLeavesTheOldFileAndNoTemporary) {
  testing::FtpServer ftp(testing::FtpServer::kPlain);
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>('a' + (i * 7 + i / 999) % 26);
  std::ofstream(ftp.home() / "preise.csv", std::ios::binary) << data;

  testing::TempSuite suite;
  testing::FaultyHost faulty(suite.host());
  HostScope scope(faulty);
  testing::TempDir local;
  const fs::path target = local.path() / "preise.csv";
  const std::string password = ftp.password();
  Connection connection = ftp.ConnectionFor();
  connection.secret_ref = "secret:ftp";
  auto client =
      curl::NewCurlTransferClient(connection, [password](std::string_view) { return password; });
  ASSERT_TRUE(client->Connect()) << client->LastError();

  int64_t n = 1;
  for (; n < 200; ++n) {
    std::ofstream(target, std::ios::binary) << "alte Fassung";
    faulty.Faults().FailNth(testing::kAllFileOps, n);
    const bool ok = client->Download("preise.csv", local.path());
    if (faulty.Faults().Failures() == 0) {
      EXPECT_TRUE(ok) << client->LastError();
      break;
    }
    const std::string failed = faulty.Faults().Failed().at(0);
    SCOPED_TRACE("operation " + std::to_string(n) + ": " + failed);
    // The server's modification time is a courtesy: a file system that refuses it keeps the file.
    const bool harmless = failed.starts_with("set-modified");
    EXPECT_EQ(ok, harmless);
    if (!ok) {
      EXPECT_EQ(client->LastFailureKind(), kDownloadFailed);
    }
    // A failing folder sync comes after the rename: the new file is whole, its durability open.
    const bool replaced = harmless || failed.starts_with("sync-folder");
    EXPECT_EQ(ReadFile(target), replaced ? data : "alte Fassung");
    EXPECT_THAT(std::vector<fs::path>(fs::directory_iterator(local.path()), {}),
                ::testing::ElementsAre(target));
  }
  EXPECT_GT(n, 6);  // create, several writes, set the time, sync, close, rename, sync the folder
  EXPECT_EQ(ReadFile(target), data);
}

}  // namespace
}  // namespace vela::host
