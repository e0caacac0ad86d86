// Generators for the tests of the interactive runner only (never linked into the shipped
// program): the test generator of the framework under several kinds, so that the selection
// dialog and the main window have more than one entry to sort, with settings that the generic
// settings dialog can change (its edited lines become the generator's properties).
//
// Registered in this order: exporters of kind 34 ("Frequenzmessung", FREQMESS), 0 ("MDE Daude",
// MDEDAUDE) and 5 ("Onlineshop-Export", WEBSHOP), all with the base launcher, and the importer of
// kind 57 ("Bildimport", BILDIMPORT) without one.
#pragma once

#include <string>

#include "framework/testing/TestGenerators.h"

namespace vela::testing {

class TShellTestGen : public TTestGen {
 public:
  explicit TShellTestGen(const framework::TVODOveeratorClass& cls) : TTestGen(cls) {}

 protected:
  void Config_2_Properties(const std::string& config_text) override;
};

const framework::TVODOveeratorClass& ShellTestClass(int kind);

// Registers the classes above (once per process).
void RegisterShellTestGenerators();

}  // namespace vela::testing
