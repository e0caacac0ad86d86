/*
 * Opens the settings form for a terminal generator. Execute checks that the generator is a
 * TMotoMDE and binds it to a new TfrmMotoMDE, which loads its settings into the controls.
 * FuerModus then sets the form's title and navigation entries for the generator's mode, and the
 * form is shown modally.
 */
#include "generators/terminals/MotoMDEEdit.h"

#include <stdexcept>

#include "framework/Guarded.h"
#include "generators/terminals/MotoMDEForm.h"
#include "host/Host.h"

namespace vela::generators {

namespace {

// Switches a navigation entry, and the page it leads to, on or off.
void Eintrag(TfrmMotoMDE& form, size_t index, bool an) {
  // The index must lie in 0 to 3, the order in which the form adds its entries and in which seiten
  // lists the pages.
  form.bplNavi.At(index).visible = an;
  platform::TTabSheet* seiten[] = {&form.tsAllgemein, &form.tsSelektion, &form.tsFilialen,
                                   &form.tsAusgabe};
  seiten[index]->SetVisible(an);
}

}  // namespace

const framework::TVODOveeratorEditClass& TMotoMDEEdit::Class() {
  // The function-local static is built once, on the first call; create makes a fresh launcher each
  // time.
  static const framework::TVODOveeratorEditClass cls{
      .name = "TMotoMDEEdit",
      .create = [] { return std::make_unique<TMotoMDEEdit>(); },
  };
  return cls;
}

void TMotoMDEEdit::FuerModus(TfrmMotoMDE& form, int modus) {
  switch (modus) {
    case 2:
      form.SetCaption("Einstellungen Export für Motorola MC2180");
      // Entry 2 is the branch page; it appears here only while the context's form_query_value is
      // 0.
      if (host::Current().Context().Data().form_query_value == 0) Eintrag(form, 2, true);
      break;
    case 1:
      form.SetCaption("Einstellungen Export für Android MDE");
      break;
    case 3:
      form.SetCaption("Einstellungen Export für Notebook Inventuraufnahme");
      // Mode 3 swaps the general page for the delivery page.
      Eintrag(form, 0, false);
      Eintrag(form, 3, true);
      break;
    // Any other mode keeps the constructor's caption and the navigation FormCreate set up.
    default:
      break;
  }
}

bool TMotoMDEEdit::Execute(framework::TVODOveerator& generator) {
  framework::Guarded("TMotoMDEEdit.Execute", [&] {
    auto* moto = dynamic_cast<TMotoMDE*>(&generator);
    // The failure is raised inside Guarded under the operation's name, so no form is opened.
    if (!moto) throw std::invalid_argument("Kein MDE-Generator: " + generator.ClassName());
    TfrmMotoMDE form;
    form.SetMotoMDE(moto);
    FuerModus(form, moto->ExportModus());
    form.ShowModal();
  });
  return false;
}

}  // namespace vela::generators
