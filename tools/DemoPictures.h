// Pictures for the demo suite, drawn by the picture library.
#pragma once

#include <string>

namespace vela::tools {

// A JPEG of the given size: a colour gradient that differs by variant.
std::string MakeDemoPicture(int width, int height, int variant);
// A PNG of the given size with an alpha band: the left half transparent, the right half a colour
// that differs by variant.
std::string MakeDemoLogo(int width, int height, int variant);

}  // namespace vela::tools
