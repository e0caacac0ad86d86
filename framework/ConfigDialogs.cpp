/*
 * Keeps the one installed ConfigUi, not owned. SetConfigUi swaps it, and RequireConfigUi raises
 * when none is installed.
 */
#include "framework/ConfigDialogs.h"

#include <stdexcept>
#include <utility>

namespace vela::framework {

namespace {
ConfigUi* g_config_ui = nullptr;
}

ConfigUi* SetConfigUi(ConfigUi* ui) {
  return std::exchange(g_config_ui, ui);
}

ConfigUi& RequireConfigUi() {
  if (!g_config_ui) {
    throw std::runtime_error("Für die Einstellungen ist keine Bedienoberfläche verfügbar.");
  }
  return *g_config_ui;
}

}  // namespace vela::framework
