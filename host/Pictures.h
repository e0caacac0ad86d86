// The suite's picture class: load a picture from a file or from memory, read its size,
// resolution and colour depth, scale it, and save it in a chosen format with a quality value.
// A defective or unsupported picture raises PictureError: a picture that is not one at all
// when loading, a damaged one at the latest when it is scaled or saved (pixels are decoded on
// demand, which lets the loader shrink while decoding). Pictures come from outside (FTP
// servers, apps), so only JPEG, PNG, WebP, TIFF and GIF are decoded (through libvips' loaders for
// them, with its untrusted loaders blocked) and the pixel count is capped.
//
//   TLeadGraphic g;
//   g.LoadFromFile(path);
//   g.Resize(80, 80 * g.Height() / g.Width());
//   std::string jpeg = g.SaveToBuffer(".jpg", 85);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "host/Error.h"

namespace vela::host {

// The suite's picture file kinds, told by the file's extension (any case): ".jpg", ".jpeg",
// ".png", ".webp", ".tif", ".tiff", ".gif", ".bmp".
bool IsPictureFileName(const std::filesystem::path& path);

// A picture that cannot be loaded, decoded, scaled or saved.
class PictureError : public Error {
 public:
  using Error::Error;
};

class TLeadGraphic {
 public:
  // Pictures with more pixels than this are refused (a 12-megapixel camera picture is far below).
  static constexpr int64_t kMaxPixels = 100'000'000;

  TLeadGraphic();
  ~TLeadGraphic();
  TLeadGraphic(TLeadGraphic&&) noexcept;
  TLeadGraphic& operator=(TLeadGraphic&&) noexcept;

  void LoadFromFile(const std::filesystem::path& path);
  void LoadFromBuffer(std::string_view bytes);
  // The same, keeping the bytes without a copy (a photograph's file is several megabytes).
  void LoadFromBuffer(std::string&& bytes);
  // Loads a regular file without reading it whole first: the loader reads it while decoding (a
  // JPEG is shrunk while it is decoded). A symbolic link, anything but a regular file and a file
  // larger than max_bytes are refused.
  void LoadFromRegularFile(const std::filesystem::path& path, int64_t max_bytes);
  bool Loaded() const;

  int Width() const;
  int Height() const;
  // Pixels per inch (0 when the picture does not say).
  double XResolution() const;
  double YResolution() const;
  // Bits per pixel: bands times bits per band.
  int BitsPerPixel() const;

  // Scales to exactly width x height (each at least 1).
  void Resize(int width, int height);
  // Scales down, keeping the aspect ratio, so that it fits max_width x max_height; a picture that
  // fits already is left as it is.
  void Reduce(int max_width, int max_height);

  // Encodes in the format named by the extension (".jpg", ".png", ".webp", ".tif"); quality 1-100
  // applies to lossy formats. A transparent picture saved as JPEG is flattened on white.
  std::string SaveToBuffer(std::string_view extension, int quality = 85) const;
  // Writes the picture in the format of the path's extension through host::SafeFile: the file
  // appears whole or not at all. Raises PictureError.
  void SaveToFile(const std::filesystem::path& path, int quality = 85) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vela::host
