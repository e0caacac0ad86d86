/*
 * Registers TFreqMessEdit under its class name with a factory. Execute casts the generator to
 * TFreqMess and hands it to a new TfrmFreqMess. It reports whether the modal form closed with OK.
 */
#include "generators/staffplanning/FreqMessEdit.h"

#include <stdexcept>

#include "framework/Guarded.h"
#include "generators/staffplanning/FreqMessForm.h"

namespace vela::generators {

const framework::TVODOveeratorEditClass& TFreqMessEdit::Class() {
  static const framework::TVODOveeratorEditClass cls{
      .name = "TFreqMessEdit",
      .create = [] { return std::make_unique<TFreqMessEdit>(); },
  };
  return cls;
}

bool TFreqMessEdit::Execute(framework::TVODOveerator& generator) {
  return framework::Guarded(
      "TFreqMessEdit.Execute",
      [&] {
        auto* g = dynamic_cast<TFreqMess*>(&generator);
        if (!g)
          throw std::invalid_argument("Kein Frequenzmessungs-Generator: " + generator.ClassName());
        TfrmFreqMess form;
        // The form writes into g itself on OK, so the accepted settings end up in the caller's
        // generator.
        form.SetFreqMess(g);
        return form.ShowModal() == platform::TModalResult::mrOk;
      },
      false);
}

}  // namespace vela::generators
