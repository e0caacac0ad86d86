// TWebShopEdit: the launcher that opens TfrmWebShop for the web-shop export, with the lists the
// suite's stores offer. The caller brackets it with Init and Done, which save what OK took over.
#pragma once

#include "framework/VODOveeratorEdit.h"

namespace vela::generators {

class TWebShopEdit : public framework::TVODOveeratorEdit {
 public:
  static const framework::TVODOveeratorEditClass& Class();
  // Shows the form modally. The result is always false; callers do not use it.
  bool Execute(framework::TVODOveerator& generator) override;
};

}  // namespace vela::generators
