// The page of the display (shell/web), built into the program so that it needs no files at run
// time.
#pragma once

#include <string_view>

namespace vela::shell {

// The text of a file of shell/web by its name ("index.html", "app.js", "app.css"); empty when
// there is none.
std::string_view WebAsset(std::string_view name);

}  // namespace vela::shell
