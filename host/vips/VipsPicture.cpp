// libvips and the many libraries it brings (about 17 ms and 22 MB at every start) are loaded
// only when a picture is made: the program does not link them, the first TLeadGraphic opens the
// library by its soname and finds the few functions used here. The header gives their types.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <utility>

#include "host/Error.h"
#include "host/Pictures.h"
#include "host/SafeFile.h"
#include "host/SharedLibrary.h"
#include "platform/Text.h"

namespace vela::host {

namespace {

// The functions of libvips (and of GLib, which it loads) this file calls.
struct VipsApi {
  decltype(&::vips_version) version;
  decltype(&::vips_init) init;
  decltype(&::vips_block_untrusted_set) block_untrusted_set;
  decltype(&::vips_cache_set_max) cache_set_max;
  decltype(&::vips_error_buffer) error_buffer;
  decltype(&::vips_error_clear) error_clear;
  decltype(&::vips_image_new_from_buffer) image_new_from_buffer;
  decltype(&::vips_foreign_find_load_buffer) foreign_find_load_buffer;
  decltype(&::vips_source_new_from_descriptor) source_new_from_descriptor;
  decltype(&::vips_foreign_find_load_source) foreign_find_load_source;
  decltype(&::vips_image_new_from_source) image_new_from_source;
  decltype(&::vips_thumbnail_source) thumbnail_source;
  decltype(&::vips_format_sizeof) format_sizeof;
  decltype(&::vips_thumbnail_buffer) thumbnail_buffer;
  decltype(&::vips_thumbnail_image) thumbnail_image;
  decltype(&::vips_image_copy_memory) image_copy_memory;
  decltype(&::vips_image_write_to_buffer) image_write_to_buffer;
  decltype(&::g_object_unref) object_unref;
  decltype(&::g_free) free;
};

VipsApi LoadVips() {
  try {
    static const SharedLibrary lib(VELA_VIPS_LIBRARY);
    VipsApi v{};
    lib.Find("vips_version", v.version);
    lib.Find("vips_init", v.init);
    lib.Find("vips_block_untrusted_set", v.block_untrusted_set);
    lib.Find("vips_cache_set_max", v.cache_set_max);
    lib.Find("vips_error_buffer", v.error_buffer);
    lib.Find("vips_error_clear", v.error_clear);
    lib.Find("vips_image_new_from_buffer", v.image_new_from_buffer);
    lib.Find("vips_foreign_find_load_buffer", v.foreign_find_load_buffer);
    lib.Find("vips_source_new_from_descriptor", v.source_new_from_descriptor);
    lib.Find("vips_foreign_find_load_source", v.foreign_find_load_source);
    lib.Find("vips_image_new_from_source", v.image_new_from_source);
    lib.Find("vips_thumbnail_source", v.thumbnail_source);
    lib.Find("vips_format_sizeof", v.format_sizeof);
    lib.Find("vips_thumbnail_buffer", v.thumbnail_buffer);
    lib.Find("vips_thumbnail_image", v.thumbnail_image);
    lib.Find("vips_image_copy_memory", v.image_copy_memory);
    lib.Find("vips_image_write_to_buffer", v.image_write_to_buffer);
    lib.Find("g_object_unref", v.object_unref);
    lib.Find("g_free", v.free);
    // The interface this file was built against (what VIPS_INIT checks).
    if (v.version(3) - v.version(5) != VIPS_LIBRARY_CURRENT - VIPS_LIBRARY_AGE) {
      throw PictureError("the picture library " VELA_VIPS_LIBRARY " has another interface version");
    }
    return v;
  } catch (const PictureError&) {
    throw;
  } catch (const Error& e) {
    throw PictureError(std::string("the picture library: ") + e.what());
  }
}

// libvips is loaded and initialised once per process, with the loaders that are not fuzzed and
// hardened for untrusted input switched off.
const VipsApi& Vips() {
  static std::once_flag once;
  static VipsApi api;
  std::call_once(once, [] {
    VipsApi v = LoadVips();
    if (v.init("vela") != 0) throw PictureError("cannot initialise the picture library");
    v.block_untrusted_set(TRUE);
    v.cache_set_max(0);  // pictures are used once; keep memory flat
    api = v;
  });
  return api;
}

// The loaders a picture from outside may go through: JPEG, PNG, WebP, TIFF and GIF. libvips'
// untrusted-loader block leaves others on (HEIF, say); a picture that needs one is refused.
bool AllowedLoader(std::string_view loader) {
  static constexpr std::string_view kAllowed[] = {
      "VipsForeignLoadJpegBuffer", "VipsForeignLoadPngBuffer",   "VipsForeignLoadWebpBuffer",
      "VipsForeignLoadTiffBuffer", "VipsForeignLoadNsgifBuffer", "VipsForeignLoadJpegSource",
      "VipsForeignLoadPngSource",  "VipsForeignLoadWebpSource",  "VipsForeignLoadTiffSource",
      "VipsForeignLoadNsgifSource"};
  for (std::string_view a : kAllowed) {
    if (loader == a) return true;
  }
  return false;
}

[[noreturn]] void Fail(const std::string& what) {
  std::string detail = Vips().error_buffer();
  Vips().error_clear();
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
      if (img) Vips().object_unref(img);
      img = std::exchange(o.img, nullptr);
    }
    return *this;
  }
  ~ImageRef() {
    if (img) Vips().object_unref(img);
  }
};

}  // namespace

// A libvips source (a file it reads while decoding), released with its owner.
struct SourceRef {
  VipsSource* src = nullptr;
  SourceRef() = default;
  SourceRef(const SourceRef&) = delete;
  SourceRef& operator=(const SourceRef&) = delete;
  ~SourceRef() {
    if (src) Vips().object_unref(src);
  }
};

struct TLeadGraphic::Impl {
  ImageRef image;
  std::string source;     // the loaded bytes; libvips reads them lazily
  SourceRef file;         // or the loaded file, which libvips reads lazily
  bool pristine = false;  // image is still the loaded picture, unscaled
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
  LoadFromBuffer(std::string(bytes));
}

void TLeadGraphic::LoadFromBuffer(std::string&& bytes) {
  const VipsApi& vips = Vips();
  auto fresh = std::make_unique<Impl>();
  fresh->source = std::move(bytes);
  const char* loader = vips.foreign_find_load_buffer(fresh->source.data(), fresh->source.size());
  if (!loader) Fail("not a picture or a damaged one");
  if (!AllowedLoader(loader)) {
    throw PictureError("not a picture of the kinds JPEG, PNG, WebP, TIFF or GIF");
  }
  // Only the header is read here; pixels are decoded when the picture is scaled or saved, and a
  // damaged picture raises then (fail on the first decoding error).
  VipsImage* img = vips.image_new_from_buffer(fresh->source.data(), fresh->source.size(), "",
                                              "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
  if (!img) Fail("not a picture or a damaged one");
  fresh->image = ImageRef(img);
  int64_t pixels = static_cast<int64_t>(img->Xsize) * img->Ysize;
  if (pixels <= 0 || pixels > kMaxPixels) throw PictureError("picture too large");
  fresh->pristine = true;
  impl_ = std::move(fresh);
}

void TLeadGraphic::LoadFromRegularFile(const std::filesystem::path& path, int64_t max_bytes) {
  const VipsApi& vips = Vips();
  // No link is followed, and a pipe or device is not waited for.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    throw PictureError("cannot read picture " + path.string() + ": " + std::strerror(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    throw PictureError(path.string() + " is no regular file");
  }
  if (st.st_size > max_bytes) throw PictureError(path.string() + ": picture file too large");
  auto fresh = std::make_unique<Impl>();
  // libvips keeps a descriptor of its own.
  fresh->file.src = vips.source_new_from_descriptor(fd);
  if (!fresh->file.src) Fail("cannot read picture " + path.string());
  const char* loader = vips.foreign_find_load_source(fresh->file.src);
  if (!loader) Fail(path.filename().string() + ": not a picture or a damaged one");
  if (!AllowedLoader(loader)) {
    throw PictureError(path.filename().string() +
                       ": not a picture of the kinds JPEG, PNG, WebP, TIFF or GIF");
  }
  VipsImage* img =
      vips.image_new_from_source(fresh->file.src, "", "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
  if (!img) Fail(path.filename().string() + ": not a picture or a damaged one");
  fresh->image = ImageRef(img);
  int64_t pixels = static_cast<int64_t>(img->Xsize) * img->Ysize;
  if (pixels <= 0 || pixels > kMaxPixels) throw PictureError("picture too large");
  fresh->pristine = true;
  impl_ = std::move(fresh);
}

bool TLeadGraphic::Loaded() const {
  return impl_->image.img != nullptr;
}

namespace {
VipsImage* Need(const ImageRef& r) {
  if (!r.img) throw PictureError("no picture loaded");
  return r.img;
}
}  // namespace

int TLeadGraphic::Width() const {
  return Need(impl_->image)->Xsize;
}
int TLeadGraphic::Height() const {
  return Need(impl_->image)->Ysize;
}
double TLeadGraphic::XResolution() const {
  return Need(impl_->image)->Xres * 25.4;
}
double TLeadGraphic::YResolution() const {
  return Need(impl_->image)->Yres * 25.4;
}

int TLeadGraphic::BitsPerPixel() const {
  VipsImage* img = Need(impl_->image);
  return img->Bands * static_cast<int>(Vips().format_sizeof(img->BandFmt)) * 8;
}

void TLeadGraphic::Resize(int width, int height) {
  VipsImage* img = Need(impl_->image);
  width = std::max(1, width);
  height = std::max(1, height);
  VipsImage* out = nullptr;
  int rc = 0;
  if (impl_->pristine && impl_->file.src) {
    rc = Vips().thumbnail_source(impl_->file.src, &out, width, "height", height, "size",
                                 VIPS_SIZE_FORCE, "option_string", "fail_on=error", nullptr);
  } else if (impl_->pristine) {
    // From the loaded bytes, so the loader can shrink while decoding (much faster for JPEG).
    rc = Vips().thumbnail_buffer(impl_->source.data(), impl_->source.size(), &out, width, "height",
                                 height, "size", VIPS_SIZE_FORCE, "option_string", "fail_on=error",
                                 nullptr);
  } else {
    rc = Vips().thumbnail_image(img, &out, width, "height", height, "size", VIPS_SIZE_FORCE,
                                nullptr);
  }
  if (rc != 0) Fail("cannot scale picture");
  // The scaled picture is small: decode it now, so that a damaged source raises here.
  VipsImage* memory = Vips().image_copy_memory(out);
  Vips().object_unref(out);
  if (!memory) Fail("damaged picture");
  impl_->image = ImageRef(memory);
  impl_->pristine = false;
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
  ext = platform::ToLowerAscii(ext);
  if (ext == ".jpeg") ext = ".jpg";
  if (ext != ".jpg" && ext != ".png" && ext != ".webp" && ext != ".tif")
    throw PictureError("unsupported picture format " + ext);
  quality = std::clamp(quality, 1, 100);
  void* buf = nullptr;
  size_t len = 0;
  // JPEG has no transparency: a transparent picture is flattened on white (not black).
  std::string options =
      ext + (ext == ".png"   ? ""
             : ext == ".jpg" ? "[Q=" + std::to_string(quality) + ",background=255]"
                             : "[Q=" + std::to_string(quality) + "]");
  if (Vips().image_write_to_buffer(img, options.c_str(), &buf, &len, nullptr) != 0)
    Fail("cannot encode picture");
  std::string out(static_cast<const char*>(buf), len);
  Vips().free(buf);
  return out;
}

void TLeadGraphic::SaveToFile(const std::filesystem::path& path, int quality) const {
  const std::string bytes = SaveToBuffer(path.extension().string(), quality);
  try {
    SafeFile out(CurrentFiles(), path);
    out.Write(bytes);
    out.Commit();
  } catch (const FileError& e) {
    throw PictureError("cannot write picture " + path.string() + ": " + e.what());
  }
}

}  // namespace vela::host
