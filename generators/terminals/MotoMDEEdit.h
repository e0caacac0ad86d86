// TMotoMDEEdit: the launcher that opens TfrmMotoMDE for the tagged terminal file or one of its
// variants, titled and with the navigation entries of the variant's mode. The caller brackets it
// with Init and Done, which save what OK took over.
#pragma once

#include "framework/VODOveeratorEdit.h"

namespace vela::generators {

class TfrmMotoMDE;

class TMotoMDEEdit : public framework::TVODOveeratorEdit {
 public:
  static const framework::TVODOveeratorEditClass& Class();
  // Shows the form modally. The result is always false; callers do not use it.
  bool Execute(framework::TVODOveerator& generator) override;
  // Adapts the form to the generator's mode (caption, navigation entries).
  static void FuerModus(TfrmMotoMDE& form, int modus);
};

}  // namespace vela::generators
