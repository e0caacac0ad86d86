/*
 * Draws small synthetic images with libvips and returns them as encoded bytes: a JPEG gradient and
 * a PNG with an alpha band. Both functions build a chain of vips images from a coordinate image
 * and keep each intermediate in its own local pointer. They encode the last image to a memory
 * buffer, copy it into a std::string, then free the buffer and unref every non-null image whether
 * or not a step failed. A failed step stops the chain through the ok flag, clears vips's error
 * state and throws std::runtime_error.
 */
#include "tools/DemoPictures.h"

#include <vips/vips.h>

#include <stdexcept>

#include "host/Pictures.h"

namespace vela::tools {

std::string MakeDemoPicture(int width, int height, int variant) {
  host::TLeadGraphic init;  // makes sure the library is initialised
  (void)init;
  // All pointers start as null so the cleanup below can unref exactly those images that were
  // created.
  VipsImage* xyz = nullptr;
  VipsImage* rgb = nullptr;
  VipsImage* img = nullptr;
  void* buf = nullptr;
  size_t len = 0;
  // Bands: x gradient, y gradient and a constant that depends on the variant.
  bool ok = vips_xyz(&xyz, width, height, nullptr) == 0;
  VipsImage* bands[3] = {nullptr, nullptr, nullptr};
  if (ok)
    ok = vips_extract_band(xyz, &bands[0], 0, nullptr) == 0 &&
         vips_extract_band(xyz, &bands[1], 1, nullptr) == 0;
  // A gain of 0 makes the third band a constant 40 times the variant, for example 80 for variant
  // 2, while the first two bands carry the x and y coordinates.
  if (ok) ok = vips_linear1(bands[0], &bands[2], 0.0, 40.0 * variant, nullptr) == 0;
  if (ok) ok = vips_bandjoin(bands, &rgb, 3, nullptr) == 0;
  if (ok) ok = vips_cast_uchar(rgb, &img, nullptr) == 0;
  if (ok) ok = vips_image_write_to_buffer(img, ".jpg[Q=80]", &buf, &len, nullptr) == 0;
  // The bytes are copied out before g_free releases the buffer that vips allocated.
  std::string out = ok ? std::string(static_cast<char*>(buf), len) : std::string();
  g_free(buf);
  // Every intermediate image holds its own reference, so each one is released here, also on the
  // failure path.
  for (VipsImage* i : {xyz, rgb, img, bands[0], bands[1], bands[2]})
    if (i) g_object_unref(i);
  if (!ok) {
    vips_error_clear();
    throw std::runtime_error("cannot draw a demo picture");
  }
  return out;
}

std::string MakeDemoLogo(int width, int height, int variant) {
  host::TLeadGraphic init;  // makes sure the library is initialised
  (void)init;
  VipsImage* xyz = nullptr;
  VipsImage* x = nullptr;
  VipsImage* alpha = nullptr;
  VipsImage* colour[3] = {nullptr, nullptr, nullptr};
  VipsImage* joined = nullptr;
  VipsImage* img = nullptr;
  void* buf = nullptr;
  size_t len = 0;
  // vips_xyz yields x and y coordinate bands. A relational result is 255 where true and 0 where
  // false, so the alpha band is fully opaque for x of at least width/2 and clear elsewhere.
  bool ok =
      vips_xyz(&xyz, width, height, nullptr) == 0 && vips_extract_band(xyz, &x, 0, nullptr) == 0 &&
      // Opaque where x is at least half the width.
      vips_relational_const1(x, &alpha, VIPS_OPERATION_RELATIONAL_MOREEQ, width / 2.0, nullptr) ==
          0;
  for (int b = 0; ok && b < 3; ++b) {
    // Each colour band is a constant 60*((variant+b)%5). Variant 3 gives 180, 240 and 0 for the
    // three bands.
    ok = vips_linear1(x, &colour[b], 0.0, 60.0 * ((variant + b) % 5), nullptr) == 0;
  }
  // The three colours plus alpha make a four-band RGBA image, which the PNG keeps.
  VipsImage* bands[4] = {colour[0], colour[1], colour[2], alpha};
  if (ok) ok = vips_bandjoin(bands, &joined, 4, nullptr) == 0;
  if (ok) ok = vips_cast_uchar(joined, &img, nullptr) == 0;
  if (ok) ok = vips_image_write_to_buffer(img, ".png", &buf, &len, nullptr) == 0;
  std::string out = ok ? std::string(static_cast<char*>(buf), len) : std::string();
  g_free(buf);
  for (VipsImage* i : {xyz, x, alpha, colour[0], colour[1], colour[2], joined, img})
    if (i) g_object_unref(i);
  if (!ok) {
    vips_error_clear();
    throw std::runtime_error("cannot draw a demo logo");
  }
  return out;
}

}  // namespace vela::tools
