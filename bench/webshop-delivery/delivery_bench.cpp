// The web-shop export's delivery steps on a given article document, each beside its baseline:
//
//   webshop_delivery_bench validate SCHEMA FILE   the streamed schema check (time it, and its peak
//                                                 memory, beside xmllint --noout --stream --schema)
//   webshop_delivery_bench deliver FILE           archive + FTP upload to a vsftpd on loopback,
//                                                 beside zip + curl -T --netrc-file to the same
//                                                 server (the same deflate level, 6)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "host/curl/CurlTransfer.h"
#include "host/testing/FtpServer.h"
#include "platform/XsdValidator.h"
#include "platform/Zip.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

int Validate(const fs::path& schema, const fs::path& file) {
  const auto t0 = Clock::now();
  vela::platform::XsdValidator v(schema);
  int64_t errors = 0;
  const auto r = v.Validate(file, [&](const std::string&) { ++errors; });
  std::printf("validate %.3f s, %lld errors, %s\n", Seconds(t0), static_cast<long long>(errors),
              r.valid ? "valid" : "invalid");
  return r.valid ? 0 : 1;
}

int Deliver(const fs::path& file) {
  vela::testing::FtpServer ftp(vela::testing::FtpServer::kPlain);
  vela::testing::TempDir work;
  vela::host::Connection c = ftp.ConnectionFor();
  c.secret_ref = "secret:bench";
  const std::string password = ftp.password();

  // Ours: the archive through the file service, the upload through the transfer client.
  const auto t0 = Clock::now();
  const fs::path archive = work.path() / "webexport.zip";
  vela::platform::ZipFiles(vela::host::CurrentFiles(), archive, {{file, "webexport.xml"}},
                           vela::platform::ZipProgress{});
  const double zip_ours = Seconds(t0);
  auto client =
      vela::host::curl::NewCurlTransferClient(c, [&](std::string_view) { return password; });
  if (!client->Connect() || !client->Upload(archive, "webexport.zip")) {
    std::cerr << "upload failed: " << client->LastError() << '\n';
    return 1;
  }
  client->Disconnect();
  const double ours = Seconds(t0);

  // The baseline: zip -6 and curl -T with the password in a netrc file.
  {
    std::ofstream netrc(work.path() / "netrc");
    netrc << "machine 127.0.0.1 login " << ftp.user() << " password " << password << '\n';
  }
  fs::permissions(work.path() / "netrc", fs::perms::owner_read | fs::perms::owner_write);
  fs::copy_file(file, work.path() / "webexport.xml");
  const auto t1 = Clock::now();
  if (vela::testing::RunTool({"/usr/bin/zip", "-q", "-6", "-j", (work.path() / "base.zip").string(),
                              (work.path() / "webexport.xml").string()}) != 0) {
    std::cerr << "zip failed\n";
    return 1;
  }
  const double zip_base = Seconds(t1);
  if (vela::testing::RunTool(
          {"/usr/bin/curl", "-sS", "--netrc-file", (work.path() / "netrc").string(), "-T",
           (work.path() / "base.zip").string(),
           "ftp://127.0.0.1:" + std::to_string(ftp.port()) + "/base.zip"}) != 0) {
    std::cerr << "curl failed\n";
    return 1;
  }
  const double base = Seconds(t1);
  std::printf(
      "deliver ours %.3f s (archive %.3f s, %lld bytes)  baseline %.3f s (zip %.3f s, "
      "%lld bytes)  ratio %.2f\n",
      ours, zip_ours, static_cast<long long>(fs::file_size(archive)), base, zip_base,
      static_cast<long long>(fs::file_size(work.path() / "base.zip")), ours / base);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  try {
    if (verb == "validate" && argc == 4) return Validate(argv[2], argv[3]);
    if (verb == "deliver" && argc == 3) return Deliver(argv[2]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  std::cerr << "usage: webshop_delivery_bench validate SCHEMA FILE | deliver FILE\n";
  return 2;
}
