// Test support: the suite's services with a failure-injecting file service (FaultyFiles) in front
// of the real one; every other service is the real host's. Install it with host::HostScope and
// every writer that reaches the files through the host (host::Current().FileSys(),
// host::CurrentFiles()) meets the injected failures.
//
//   FaultyHost faulty(suite.host());
//   host::HostScope scope(faulty);
//   faulty.Faults().FailNth(kAllFileOps, n);
#pragma once

#include "host/Host.h"
#include "host/testing/FaultyFiles.h"

namespace vela::testing {

class FaultyHost : public host::Host {
 public:
  explicit FaultyHost(host::Host& real) : real_(real), files_(real.FileSys()) {}

  FaultyFiles& Faults() { return files_; }

  host::Files& FileSys() override { return files_; }

  host::ProgramContext& Context() override { return real_.Context(); }
  host::ConfigStore& Configs() override { return real_.Configs(); }
  host::KindTables& Kinds() override { return real_.Kinds(); }
  host::ExporterManifestServices& Manifest() override { return real_.Manifest(); }
  host::ErrorLog& Errors() override { return real_.Errors(); }
  host::MenuLog& Menu() override { return real_.Menu(); }
  host::Messages& Msgs() override { return real_.Msgs(); }
  host::SystemParams& Params() override { return real_.Params(); }
  host::Tables& Data() override { return real_.Data(); }
  const std::filesystem::path& Home() const override { return real_.Home(); }
  host::ConnectionStore& Connections() override { return real_.Connections(); }
  host::SecretStore& Secrets() override { return real_.Secrets(); }
  host::ProgramSettings& Settings() override { return real_.Settings(); }
  std::unique_ptr<host::TransferClient> NewTransferClient(const host::Connection& c) override {
    return real_.NewTransferClient(c);
  }
  host::SuiteAdmin& Admin() override { return real_.Admin(); }
  host::RunHistory& History() override { return real_.History(); }
  void Refresh() override { real_.Refresh(); }
  bool FlushLogs(std::chrono::milliseconds wait) noexcept override { return real_.FlushLogs(wait); }

 private:
  host::Host& real_;
  FaultyFiles files_;
};

}  // namespace vela::testing
