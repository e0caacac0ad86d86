/*
 * Opens the settings form as a modal dialog for a generator that must be a TDaudeMDE; OK writes
 * the form's fields back into that generator.
 */
#include "generators/terminals/DaudeMDEEdit.h"

#include <stdexcept>

#include "framework/Guarded.h"
#include "generators/terminals/DaudeMDEForm.h"

namespace vela::generators {

const framework::TVODOveeratorEditClass& TDaudeMDEEdit::Class() {
  static const framework::TVODOveeratorEditClass cls{
      .name = "TDaudeMDEEdit",
      .create = [] { return std::make_unique<TDaudeMDEEdit>(); },
  };
  return cls;
}

bool TDaudeMDEEdit::Execute(framework::TVODOveerator& generator) {
  framework::Guarded("TDaudeMDEEdit.Execute", [&] {
    auto* daude = dynamic_cast<TDaudeMDE*>(&generator);
    // Any other generator type throws inside Guarded, and no form is shown.
    if (!daude) throw std::invalid_argument("Kein Daude-Generator: " + generator.ClassName());
    TfrmDaudeMDE form;
    form.SetDaudeMDE(daude);
    form.ShowModal();
  });
  return false;
}

}  // namespace vela::generators
