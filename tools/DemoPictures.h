// Pictures for the demo suite, drawn by the picture library.
#pragma once

#include <string>

namespace vela::tools {

// A JPEG of the given size: a colour gradient that differs by variant.
std::string MakeDemoPicture(int width, int height, int variant);

}  // namespace vela::tools
