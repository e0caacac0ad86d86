#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <utility>

#include "host/Pictures.h"

namespace vela::host {

namespace {

// libvips is initialised once per process, with the loaders that are not fuzzed and hardened
// for untrusted input switched off.
void InitVips() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("vela") != 0) throw PictureError("cannot initialise the picture library");
    vips_block_untrusted_set(TRUE);
    vips_cache_set_max(0);  // pictures are used once; keep memory flat
  });
}

[[noreturn]] void Fail(const std::string& what) {
  std::string detail = vips_error_buffer();
  vips_error_clear();
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
  throw PictureError(detail.empty() ? what : what + ": " + detail);
}

struct ImageRef {
  VipsImage* img = nullptr;
  ImageRef() = default;
  explicit ImageRef(VipsImage* i) : img(i) {}
  ImageRef(ImageRef&& o) noexcept : img(std::exchange(o.img, nullptr)) {}
  ImageRef& operator=(ImageRef&& o) noexcept {
    if (this != &o) {
      if (img) g_object_unref(img);
      img = std::exchange(o.img, nullptr);
    }
    return *this;
  }
  ~ImageRef() {
    if (img) g_object_unref(img);
  }
};

}  // namespace

struct TLeadGraphic::Impl {
  ImageRef image;
  std::string source;  // the loaded bytes; libvips may read them lazily
};

TLeadGraphic::TLeadGraphic() : impl_(std::make_unique<Impl>()) {}
TLeadGraphic::~TLeadGraphic() = default;
TLeadGraphic::TLeadGraphic(TLeadGraphic&&) noexcept = default;
TLeadGraphic& TLeadGraphic::operator=(TLeadGraphic&&) noexcept = default;

void TLeadGraphic::LoadFromFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PictureError("cannot read picture " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    LoadFromBuffer(bytes);
  } catch (const PictureError& e) {
    throw PictureError(path.filename().string() + ": " + e.what());
  }
}

void TLeadGraphic::LoadFromBuffer(std::string_view bytes) {
  InitVips();
  auto fresh = std::make_unique<Impl>();
  fresh->source.assign(bytes);
  // Decoded fully now (VIPS_ACCESS_RANDOM, fail on truncation) so a defective picture raises
  // here and not later while saving.
  VipsImage* img = vips_image_new_from_buffer(fresh->source.data(), fresh->source.size(), "",
                                              "access", VIPS_ACCESS_RANDOM, "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
  if (!img) Fail("not a picture or a damaged one");
  fresh->image = ImageRef(img);
  int64_t pixels = static_cast<int64_t>(img->Xsize) * img->Ysize;
  if (pixels <= 0 || pixels > kMaxPixels) throw PictureError("picture too large");
  // Decode the pixels now, so truncated data raises here.
  double avg = 0;
  if (vips_avg(img, &avg, nullptr) != 0) Fail("damaged picture");
  impl_ = std::move(fresh);
}

bool TLeadGraphic::Loaded() const { return impl_->image.img != nullptr; }

namespace {
VipsImage* Need(const ImageRef& r) {
  if (!r.img) throw PictureError("no picture loaded");
  return r.img;
}
}  // namespace

int TLeadGraphic::Width() const { return Need(impl_->image)->Xsize; }
int TLeadGraphic::Height() const { return Need(impl_->image)->Ysize; }
double TLeadGraphic::XResolution() const { return Need(impl_->image)->Xres * 25.4; }
double TLeadGraphic::YResolution() const { return Need(impl_->image)->Yres * 25.4; }

int TLeadGraphic::BitsPerPixel() const {
  VipsImage* img = Need(impl_->image);
  return img->Bands * static_cast<int>(vips_format_sizeof(img->BandFmt)) * 8;
}

void TLeadGraphic::Resize(int width, int height) {
  VipsImage* img = Need(impl_->image);
  width = std::max(1, width);
  height = std::max(1, height);
  VipsImage* out = nullptr;
  // thumbnail_image with "size force" gives exactly the requested box with good resampling.
  if (vips_thumbnail_image(img, &out, width, "height", height, "size", VIPS_SIZE_FORCE,
                           nullptr) != 0)
    Fail("cannot scale picture");
  impl_->image = ImageRef(out);
}

void TLeadGraphic::Reduce(int max_width, int max_height) {
  int w = Width(), h = Height();
  if (w <= max_width && h <= max_height) return;
  double scale = std::min(static_cast<double>(max_width) / w, static_cast<double>(max_height) / h);
  Resize(static_cast<int>(std::lround(w * scale)), static_cast<int>(std::lround(h * scale)));
}

std::string TLeadGraphic::SaveToBuffer(std::string_view extension, int quality) const {
  VipsImage* img = Need(impl_->image);
  std::string ext(extension);
  if (!ext.empty() && ext[0] != '.') ext = "." + ext;
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".jpeg") ext = ".jpg";
  if (ext != ".jpg" && ext != ".png" && ext != ".webp" && ext != ".tif")
    throw PictureError("unsupported picture format " + ext);
  quality = std::clamp(quality, 1, 100);
  void* buf = nullptr;
  size_t len = 0;
  std::string options = ext + (ext == ".png" ? "" : "[Q=" + std::to_string(quality) + "]");
  if (vips_image_write_to_buffer(img, options.c_str(), &buf, &len, nullptr) != 0)
    Fail("cannot encode picture");
  std::string out(static_cast<const char*>(buf), len);
  g_free(buf);
  return out;
}

void TLeadGraphic::SaveToFile(const std::filesystem::path& path, int quality) const {
  std::string bytes = SaveToBuffer(path.extension().string(), quality);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw PictureError("cannot write picture " + path.string());
}

}  // namespace vela::host
