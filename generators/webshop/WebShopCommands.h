// The web-shop export's commands of the suite's administration, on the installed host:
//
//   vela-suite webshop preview NAME [--all]   what the next difference export of the
//                                             configuration would send and delete, and what
//                                             the guard against mass deletion would decide
//   vela-suite webshop allow-deletions NAME   lets the next run of the configuration through
//                                             the guard once
//
// NAME "" is the default configuration. Exit status 0, 1 on a failure, 2 on bad usage.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "generators/webshop/WebShop.h"

namespace vela::generators {

int RunWebShopCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The preview as the command prints it.
void DruckeVorschau(const TWebShopVorschau& v, std::ostream& out);

}  // namespace vela::generators
