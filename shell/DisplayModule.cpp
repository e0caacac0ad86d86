/*
 * Loads the display module's five C entry points by name on first use and passes each
 * DisplayModule call through to them with the opaque display pointer. The library and the filled
 * function table are function-local statics. The module is therefore loaded at most once per
 * process and kept from then on. A load that throws leaves the statics uninitialized, so the next
 * call tries again. Failures inside the module come back as text and are raised here as
 * DisplayError.
 */
#include "shell/DisplayModule.h"

#include <memory>
#include <system_error>

#include "host/SharedLibrary.h"

namespace vela::shell {

namespace {

struct DisplayApi {
  void* (*open)(platform::TApplication* app, std::string* error);
  bool (*start)(void* display, std::string* error);
  void (*url)(const void* display, std::string* url);
  void (*finish)(void* display);
  void (*close)(void* display);
};

DisplayApi LoadDisplay() {
  try {
    static const host::SharedLibrary lib(DisplayModule::ModulePath().string());
    DisplayApi api{};
    lib.Find("vela_display_open", api.open);
    lib.Find("vela_display_start", api.start);
    lib.Find("vela_display_url", api.url);
    lib.Find("vela_display_finish", api.finish);
    lib.Find("vela_display_close", api.close);
    return api;
  } catch (const host::Error& e) {
    // Both a library that will not load and a missing entry point end up here, prefixed so the
    // message names the display module.
    throw DisplayError(std::string("the display module: ") + e.what());
  }
}

const DisplayApi& Api() {
  static const DisplayApi api = LoadDisplay();
  return api;
}

}  // namespace

std::filesystem::path DisplayModule::ModulePath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw DisplayError("cannot find the program's folder: " + ec.message());
  // For an executable at /opt/x/bin/vela this gives /opt/x/bin/vela-web-display.so; the current
  // directory plays no part.
  return self.parent_path() / "vela-web-display.so";
}

DisplayModule::DisplayModule(platform::TApplication& app) {
  std::string error;
  display_ = Api().open(&app, &error);
  // The module returns null and fills error instead of throwing across the library boundary.
  if (!display_) throw DisplayError(error);
}

DisplayModule::~DisplayModule() {
  // display_ is non-null after every constructor that returned, since a null result throws.
  if (display_) Api().close(display_);
}

bool DisplayModule::Start(std::string& error) {
  return Api().start(display_, &error);
}

std::string DisplayModule::Url() const {
  std::string url;
  Api().url(display_, &url);
  return url;
}

void DisplayModule::Finish() {
  Api().finish(display_);
}

}  // namespace vela::shell
