// The editor launcher: each generator is registered with a launcher class whose Execute opens
// the generator's settings form. The base opens the generic frame dialog of the generator.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vela::framework {

class TVODOveerator;
class TVODOveeratorEdit;

struct TVODOveeratorEditClass {
  std::string name{};
  std::function<std::unique_ptr<TVODOveeratorEdit>()> create{};
};

class TVODOveeratorEdit {
 public:
  static const TVODOveeratorEditClass& Class();
  virtual ~TVODOveeratorEdit() = default;
  // Shows the settings of an initialised generator; true when confirmed with OK.
  virtual bool Execute(TVODOveerator& generator);
};

}  // namespace vela::framework
