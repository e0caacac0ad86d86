// Test support for the interactive runner's forms: a temporary suite, the application object
// and the shell's test generators, with a form driver.
#pragma once

#include <gtest/gtest.h>

#include "host/testing/TempSuite.h"
#include "platform/Forms.h"
#include "platform/testing/FormDriver.h"
#include "shell/testing/ShellTestGenerators.h"

namespace vela::testing {

class FormsFixture : public ::testing::Test {
 protected:
  FormsFixture() { RegisterShellTestGenerators(); }

  // The store address of a test generator's configurations, by its scheduler name.
  static host::StoreAddress GeneratorAt(const std::string& planer) {
    return {"VELA", planer, "VODOVE"};
  }
  static host::StoreAddress SelectionAt(bool import) {
    return {"VELA", "MDEEINST", import ? "MDEIMP" : "VODOVE"};
  }

  TempSuite suite;
  host::Host& h = suite.host();
  platform::TApplication app;
  platform::testing::FormDriver d{app};
};

}  // namespace vela::testing
