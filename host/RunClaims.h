// A run's claim on its generator and configuration. It is held while the run lasts, so that a
// second run of the same pair, by another process or on another machine sharing the suite, is
// refused instead of writing the same files and bookings at the same time. Runs of other pairs
// proceed. A claim ends with its object, and with the process that holds it (a killed run leaves
// nothing to clean up).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace vela::host {

class RunClaim {
 public:
  virtual ~RunClaim() = default;
};

// The pair's key: the generator's name and the configuration's name (case-insensitive, as the
// command line upper-cases it) hashed to 64 bits (FNV-1a), for a lock on a database server.
uint64_t RunClaimKey(std::string_view generator, std::string_view config);

// Claims the pair through a lock file in folder (created owner-only when missing), one file per
// key, held with flock(2): nullptr when another claim holds it, also one of this process.
// Raises Error (host/Error.h) when the folder or file cannot be made or locked for another reason.
std::unique_ptr<RunClaim> ClaimRunByFile(const std::filesystem::path& folder,
                                         std::string_view generator, std::string_view config);

}  // namespace vela::host
