/*
 * Registers TWebShopEdit with a factory under its class name. Execute opens the settings form for
 * a TWebShop generator, giving the form the host's list sources first and then the shop to edit.
 */
#include "generators/webshop/WebShopEdit.h"

#include <stdexcept>

#include "framework/Guarded.h"
#include "generators/webshop/WebShopForm.h"

namespace vela::generators {

const framework::TVODOveeratorEditClass& TWebShopEdit::Class() {
  static const framework::TVODOveeratorEditClass cls{
      .name = "TWebShopEdit",
      .create = [] { return std::make_unique<TWebShopEdit>(); },
  };
  return cls;
}

bool TWebShopEdit::Execute(framework::TVODOveerator& generator) {
  framework::Guarded("TWebShopEdit.Execute", [&] {
    // Any other generator class is refused with an exception naming it.
    auto* shop = dynamic_cast<TWebShop*>(&generator);
    if (!shop) throw std::invalid_argument("Kein Onlineshop-Export: " + generator.ClassName());
    TfrmWebShop form(TWebShopFormQuellen::AusDemHost());
    form.SetWebShop(shop);
    form.ShowModal();
  });
  return false;
}

}  // namespace vela::generators
