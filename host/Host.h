// The suite's services as one object, the way generators reach them. The program entry creates
// the services for the suite in VELA_HOME and installs them; tests install their own on a
// temporary suite. All calls come from the user-interface thread.
//
//   auto suite = vela::host::OpenSuite(vela::host::SuiteHome());
//   vela::host::HostScope scope(*suite);
//   vela::host::Current().Errors().Add(...);
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "host/ConfigStore.h"
#include "host/Connections.h"
#include "host/ExporterManifest.h"
#include "host/Files.h"
#include "host/KindTables.h"
#include "host/Logs.h"
#include "host/ProgramContext.h"
#include "host/ProgramSettings.h"
#include "host/Secrets.h"
#include "host/SystemParams.h"
#include "host/Tables.h"
#include "host/Transfer.h"

namespace vela::host {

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
  // A client for the connection (see host/Transfer.h), not yet connected. Its information lines
  // go to the error log at level Info under "TransferClient" until the caller sets its own sink.
  virtual std::unique_ptr<TransferClient> NewTransferClient(const Connection&) {
    throw std::logic_error("this host has no transfer client");
  }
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

// The suite's home: $VELA_HOME, else $XDG_DATA_HOME/vela, else ~/.local/share/vela.
std::filesystem::path SuiteHome();

// Opens the suite in home (creating the folder with owner-only permissions and the database
// "suite.db" when missing, and bringing its schema up to date).
std::unique_ptr<Host> OpenSuite(const std::filesystem::path& home);

}  // namespace vela::host
