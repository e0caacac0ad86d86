/*
 * Supplies the base launcher class and its Execute, which opens a generator's generic settings
 * dialog.
 */
#include "framework/VODOveeratorEdit.h"

#include "framework/Guarded.h"
#include "framework/VODOveerator.h"

namespace vela::framework {

const TVODOveeratorEditClass& TVODOveeratorEdit::Class() {
  static const TVODOveeratorEditClass cls{
      .name = "TVODOveeratorEdit",
      .create = [] { return std::make_unique<TVODOveeratorEdit>(); },
  };
  return cls;
}

bool TVODOveeratorEdit::Execute(TVODOveerator& generator) {
  // Errors are logged under the Execute name, and false, as if cancelled, is returned instead.
  return Guarded(
      "TVODOveeratorEdit.Execute", [&] { return generator.ConfigMaskeExecute(); }, false);
}

}  // namespace vela::framework
