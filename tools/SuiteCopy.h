// Copies a whole suite into another, empty one through their administrations (host/SuiteAdmin.h):
// every family, one transaction per family, so that a suite can move from the embedded database
// to a shared one and back. The target must be empty: it may hold only what a new suite holds
// (the code lists, kinds and messages every suite starts with), which the copy replaces.
//
//   CopyCounts n = CopySuite(sqlite_suite->Admin(), server_suite->Admin(), blank->Admin());
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "host/SuiteAdmin.h"

namespace vela::tools {

// Records copied per family.
using CopyCounts = std::map<std::string, int64_t>;

// Raises InvalidInput when the two suites' schema versions or families differ, or when the target
// holds data of its own; host errors from either side pass through (a family's batch that fails
// is not committed; families committed before it stay). progress is told each family's count
// once it is committed.
// blank is a new suite of this program: what it holds is the start data the target may hold.
CopyCounts CopySuite(
    host::SuiteAdmin& from, host::SuiteAdmin& to, host::SuiteAdmin& blank,
    const std::function<void(const std::string& family, int64_t records)>& progress = {});

}  // namespace vela::tools
