#include "host/Pictures.h"

#include <string_view>

#include "platform/Text.h"

namespace vela::host {

bool IsPictureFileName(const std::filesystem::path& path) {
  const std::string ext = platform::ToLowerAscii(path.extension().string());
  for (std::string_view kind :
       {".jpg", ".jpeg", ".png", ".webp", ".tif", ".tiff", ".gif", ".bmp"}) {
    if (ext == kind) return true;
  }
  return false;
}

}  // namespace vela::host
