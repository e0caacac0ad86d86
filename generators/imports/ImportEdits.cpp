/*
 * Provides the two settings-form launchers. Class() builds one function-local descriptor on first
 * call, whose create lambda makes a fresh launcher. Execute checks at run time that the generator
 * is the matching importer, builds the form on the stack, hands it the importer and shows it
 * modally, all inside a Guarded call named after the method.
 */
#include "generators/imports/ImportEdits.h"

#include <stdexcept>

#include "framework/Guarded.h"
#include "generators/imports/BildImportForm.h"
#include "generators/imports/PaketnummernImportForm.h"

namespace vela::generators {

const framework::TVODOveeratorEditClass& TBildImportEdit::Class() {
  static const framework::TVODOveeratorEditClass cls{
      .name = "TBildImportEdit",
      .create = [] { return std::make_unique<TBildImportEdit>(); },
  };
  return cls;
}

bool TBildImportEdit::Execute(framework::TVODOveerator& generator) {
  framework::Guarded("TBildImportEdit.Execute", [&] {
    // A generator of any other type raises std::invalid_argument naming its class, before any form
    // is built.
    auto* importer = dynamic_cast<TBildImport*>(&generator);
    if (!importer) throw std::invalid_argument("Kein Bildimport: " + generator.ClassName());
    TfrmBildImport form;
    form.SetBildImport(importer);
    form.ShowModal();
  });
  return false;
}

const framework::TVODOveeratorEditClass& TPaketnummernImportEdit::Class() {
  static const framework::TVODOveeratorEditClass cls{
      .name = "TPaketnummernImportEdit",
      .create = [] { return std::make_unique<TPaketnummernImportEdit>(); },
  };
  return cls;
}

bool TPaketnummernImportEdit::Execute(framework::TVODOveerator& generator) {
  framework::Guarded("TPaketnummernImportEdit.Execute", [&] {
    auto* importer = dynamic_cast<TPaketnummernImport*>(&generator);
    if (!importer) {
      throw std::invalid_argument("Kein Paketnummernimport: " + generator.ClassName());
    }
    TfrmPaketnummernImport form;
    form.SetPaketnummernImport(importer);
    form.ShowModal();
  });
  return false;
}

}  // namespace vela::generators
