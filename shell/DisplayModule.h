// The browser display as the interactive runner uses it. The display (its web server and the
// TLS and compression libraries that come with it) lives in a module of its own beside the
// program, vela-web-display.so, loaded only when an interactive start needs it: linked into the
// program, those libraries cost every unattended run about two milliseconds of start-up.
//
//   DisplayModule display(app);                // raises DisplayError: module, options
//   if (!display.Start(error)) ...;
//   std::printf("%s\n", display.Url().c_str());
//   app.Run();
//   display.Finish();
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/Forms.h"

namespace vela::shell {

class DisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DisplayModule {
 public:
  // Loads the module (once per process) and creates the display with the options of the
  // environment (VELA_HTTP_ADDRESS, VELA_HTTP_PORT, VELA_HTTP_HOSTS).
  explicit DisplayModule(platform::TApplication& app);
  ~DisplayModule();
  DisplayModule(const DisplayModule&) = delete;
  DisplayModule& operator=(const DisplayModule&) = delete;

  // Binds and serves; false with a reason when the address is unusable.
  bool Start(std::string& error);
  // The page's address with its token.
  std::string Url() const;
  // Tells an attached page that the program has ended, then stops.
  void Finish();

  // Where the program looks for the module: beside its own executable.
  static std::filesystem::path ModulePath();

 private:
  void* display_ = nullptr;
};

}  // namespace vela::shell
