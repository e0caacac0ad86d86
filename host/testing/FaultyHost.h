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

class FaultyHost : public host::ForwardingHost {
 public:
  explicit FaultyHost(host::Host& real) : ForwardingHost(real), files_(real.FileSys()) {}

  FaultyFiles& Faults() { return files_; }

  host::Files& FileSys() override { return files_; }

 private:
  FaultyFiles files_;
};

}  // namespace vela::testing
