// The entry points of the display module (vela-web-display.so), found by name by
// shell/DisplayModule.cpp. Failures cross the boundary as text, never as exceptions.
#include <exception>
#include <string>

#include "shell/WebDisplay.h"

using vela::shell::WebDisplay;

extern "C" {

// On any std::exception the message goes into *error and null is returned; DisplayModule turns
// that null into a DisplayError.
__attribute__((visibility("default"))) void* vela_display_open(vela::platform::TApplication* app,
                                                               std::string* error) {
  try {
    return new WebDisplay(*app, vela::shell::WebDisplayOptionsFromEnv());
  } catch (const std::exception& e) {
    *error = e.what();
    return nullptr;
  }
}

// A false result from Start and a thrown std::exception both reach the caller as false, with
// *error carrying the reason.
__attribute__((visibility("default"))) bool vela_display_start(void* display, std::string* error) {
  try {
    return static_cast<WebDisplay*>(display)->Start(*error);
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}

// The string is filled through the caller's pointer rather than returned by value across the
// boundary.
__attribute__((visibility("default"))) void vela_display_url(const void* display,
                                                             std::string* url) {
  *url = static_cast<const WebDisplay*>(display)->Url();
}

__attribute__((visibility("default"))) void vela_display_finish(void* display) {
  static_cast<WebDisplay*>(display)->Finish();
}

// Destroys the object that vela_display_open allocated; DisplayModule calls this only with a
// non-null pointer.
__attribute__((visibility("default"))) void vela_display_close(void* display) {
  delete static_cast<WebDisplay*>(display);
}
}
