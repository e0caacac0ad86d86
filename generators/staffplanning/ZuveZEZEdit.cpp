/*
 * Registers the editor class with a factory that makes a fresh TZuveZEZEdit; Execute shows the
 * settings form for a TZuveZEZ and reports whether the user confirmed it with OK.
 */
#include "generators/staffplanning/ZuveZEZEdit.h"

#include <stdexcept>

#include "framework/Guarded.h"
#include "generators/staffplanning/ZuveZEZForm.h"

namespace vela::generators {

const framework::TVODOveeratorEditClass& TZuveZEZEdit::Class() {
  static const framework::TVODOveeratorEditClass cls{
      .name = "TZuveZEZEdit",
      .create = [] { return std::make_unique<TZuveZEZEdit>(); },
  };
  return cls;
}

bool TZuveZEZEdit::Execute(framework::TVODOveerator& generator) {
  return framework::Guarded(
      "TZuveZEZEdit.Execute",
      [&] {
        auto* g = dynamic_cast<TZuveZEZ*>(&generator);
        // A generator of another class throws; the error goes to Guarded, which is given false as
        // its result here, so Execute then yields false.
        if (!g)
          throw std::invalid_argument("Kein Personaleinsatzplanungs-Generator: " +
                                      generator.ClassName());
        TfrmZuveZEZ form;
        form.SetZuveZez(g);
        return form.ShowModal() == platform::TModalResult::mrOk;
      },
      false);
}

}  // namespace vela::generators
