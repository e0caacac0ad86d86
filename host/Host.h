// The suite's services as one object, the way generators reach them. The program's entry opens
// the suite in VELA_HOME with the implementation it chooses (host/OpenDefaultSuite.h) and installs
// it; tests install their own on a temporary suite. All calls come from the user-interface thread.
// How the services fail is in each interface's comment and in host/Error.h.
//
//   auto suite = vela::host::OpenDefaultSuite(vela::host::SuiteHome());
//   vela::host::HostScope scope(*suite);
//   vela::host::Current().Errors().Add(...);
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "host/ConfigStore.h"
#include "host/Connections.h"
#include "host/ExporterManifest.h"
#include "host/Files.h"
#include "host/KindTables.h"
#include "host/Logs.h"
#include "host/Mail.h"
#include "host/ProgramContext.h"
#include "host/ProgramSettings.h"
#include "host/RunClaims.h"
#include "host/RunHistory.h"
#include "host/Secrets.h"
#include "host/SuiteAdmin.h"
#include "host/SystemParams.h"
#include "host/Tables.h"
#include "host/Transfer.h"

namespace vela::host {

class DocumentServices;  // host/Documents.h

class Host {
 public:
  virtual ~Host() = default;
  virtual ProgramContext& Context() = 0;
  virtual ConfigStore& Configs() = 0;
  virtual KindTables& Kinds() = 0;
  virtual ExporterManifestServices& Manifest() = 0;
  virtual ErrorLog& Errors() = 0;
  virtual MenuLog& Menu() = 0;
  virtual Messages& Msgs() = 0;
  virtual Files& FileSys() = 0;
  virtual SystemParams& Params() = 0;
  virtual Tables& Data() = 0;
  // The suite's home folder.
  virtual const std::filesystem::path& Home() const = 0;

  // The transfer family. A host that offers no transfer (a wrapper in a test, say) keeps these
  // defaults, which raise std::logic_error.
  virtual ConnectionStore& Connections() { throw std::logic_error("this host has no connections"); }
  virtual SecretStore& Secrets() { throw std::logic_error("this host has no secret store"); }
  // The program settings file; a host without one keeps this default, which raises.
  virtual ProgramSettings& Settings() {
    throw std::logic_error("this host has no program settings");
  }
  // The mail accounts and sending (host/Mail.h); a host without mail keeps this default, which
  // raises.
  virtual MailService& Mail() { throw std::logic_error("this host has no mail service"); }
  // A client for the connection (see host/Transfer.h), not yet connected. Its information lines
  // go to the error log at level Info under "TransferClient" until the caller sets its own sink.
  virtual std::unique_ptr<TransferClient> NewTransferClient(const Connection&) {
    throw std::logic_error("this host has no transfer client");
  }
  // Writes the log entries the logs had to keep for later (a suite locked by another process),
  // waiting up to wait. False when some are still unwritten: they wait for the next program that
  // opens the suite, or (kept nowhere) went to standard error. A host whose logs write at once
  // keeps this default.
  virtual bool FlushLogs(std::chrono::milliseconds wait) noexcept {
    (void)wait;
    return true;
  }
  // The suite's administration (host/SuiteAdmin.h); a host without one keeps this default, which
  // raises std::logic_error.
  virtual SuiteAdmin& Admin() { throw std::logic_error("this host has no administration"); }
  // The record of runs (host/RunHistory.h); a host without one keeps this default, which raises
  // std::logic_error.
  virtual RunHistory& History() { throw std::logic_error("this host has no run history"); }
  // The order documents (host/Documents.h); a host without them keeps this default, which raises
  // std::logic_error.
  virtual DocumentServices& Documents() { throw std::logic_error("this host has no documents"); }
  // Claims the generator and configuration for a run (host/RunClaims.h): nullptr while another
  // run holds them. A host without claims keeps this default, which grants every claim.
  virtual std::unique_ptr<RunClaim> ClaimRun(std::string_view generator, std::string_view config) {
    (void)generator, (void)config;
    return std::make_unique<RunClaim>();
  }
  // Reads again what the services keep of the suite's data (the program context, the folder
  // table), so that what the administration changed since takes effect. The run control calls it
  // before every run. Raises ReadError when the suite cannot be read; the services then keep what
  // they had.
  virtual void Refresh() {}
};

// A host that hands every service on to another one; a wrapper (a recording or fault-injecting
// host) derives from it and overrides only the services it changes, so that a service added to
// Host reaches every wrapper.
class ForwardingHost : public Host {
 public:
  explicit ForwardingHost(Host& inner) : inner_(inner) {}

  ProgramContext& Context() override { return inner_.Context(); }
  ConfigStore& Configs() override { return inner_.Configs(); }
  KindTables& Kinds() override { return inner_.Kinds(); }
  ExporterManifestServices& Manifest() override { return inner_.Manifest(); }
  ErrorLog& Errors() override { return inner_.Errors(); }
  MenuLog& Menu() override { return inner_.Menu(); }
  Messages& Msgs() override { return inner_.Msgs(); }
  Files& FileSys() override { return inner_.FileSys(); }
  SystemParams& Params() override { return inner_.Params(); }
  Tables& Data() override { return inner_.Data(); }
  const std::filesystem::path& Home() const override { return inner_.Home(); }
  ConnectionStore& Connections() override { return inner_.Connections(); }
  SecretStore& Secrets() override { return inner_.Secrets(); }
  ProgramSettings& Settings() override { return inner_.Settings(); }
  MailService& Mail() override { return inner_.Mail(); }
  std::unique_ptr<TransferClient> NewTransferClient(const Connection& c) override {
    return inner_.NewTransferClient(c);
  }
  bool FlushLogs(std::chrono::milliseconds wait) noexcept override {
    return inner_.FlushLogs(wait);
  }
  SuiteAdmin& Admin() override { return inner_.Admin(); }
  RunHistory& History() override { return inner_.History(); }
  DocumentServices& Documents() override { return inner_.Documents(); }
  std::unique_ptr<RunClaim> ClaimRun(std::string_view generator, std::string_view config) override {
    return inner_.ClaimRun(generator, config);
  }
  void Refresh() override { inner_.Refresh(); }

 protected:
  Host& Inner() { return inner_; }

 private:
  Host& inner_;
};

// The installed host; raises std::logic_error when none is installed.
Host& Current();
bool HasCurrent();

// Installs a host for its lifetime and restores the previous one afterwards.
class HostScope {
 public:
  explicit HostScope(Host& host);
  ~HostScope();
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;

 private:
  Host* previous_;
};

// The suite's home: $VELA_HOME, else $XDG_DATA_HOME/vela, else ~/.local/share/vela. Raises Error
// when none of them is set.
std::filesystem::path SuiteHome();

}  // namespace vela::host
