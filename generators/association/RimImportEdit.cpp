/*
 * Opens the association import's settings form for a generator and reports whether the user
 * confirmed it. Class() registers the launcher together with a factory that makes new instances.
 */
#include "generators/association/RimImportEdit.h"

#include <stdexcept>

#include "framework/Guarded.h"
#include "generators/association/RimImportForm.h"

namespace vela::generators {

const framework::TVODOveeratorEditClass& TRIMImportEdit::Class() {
  static const framework::TVODOveeratorEditClass cls{
      .name = "TRIMImportEdit",
      .create = [] { return std::make_unique<TRIMImportEdit>(); },
  };
  return cls;
}

bool TRIMImportEdit::Execute(framework::TVODOveerator& generator) {
  return framework::Guarded(
      "TRIMImportEdit.Execute",
      [&] {
        auto* rim = dynamic_cast<TRIMImport*>(&generator);
        // Any other generator type is refused with its class name before a form is built.
        if (!rim) throw std::invalid_argument("Kein RIM-Import: " + generator.ClassName());
        TfrmRIMImport form;
        form.SeTRIMImporter(rim);
        return form.ShowModal() == platform::TModalResult::mrOk;
      },
      false);
}

}  // namespace vela::generators
