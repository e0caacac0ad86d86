/*
 * Connects a SettingsList to the host's configuration store at address_. Every name passes through
 * host::ConfigName before it reaches the store. Load and Save record the resulting name in
 * config_name_ and raise the hooks. The three dialogs first require an application, let the user
 * pick from the store's current names with platform::ChooseName, then go through Load, Save or the
 * store's Delete. PrintableName and MissingConfigurationText build text for display.
 */
#include "framework/ConfigStoreComponent.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Host.h"
#include "platform/Dialogs.h"

namespace vela::framework {

namespace {
// The owner text passed with every save.
constexpr std::string_view kOwner = "0";
}

bool TConfigStoreComponent::Exists(std::string_view name) {
  return host::Current().Configs().Exists(address_, host::ConfigName(name));
}

std::vector<std::string> TConfigStoreComponent::Names() {
  return host::Current().Configs().List(address_);
}

bool TConfigStoreComponent::Load(std::string_view name) {
  const std::string upper = host::ConfigName(name);
  std::optional<std::vector<std::string>> lines = host::Current().Configs().Load(address_, upper);
  // With no configuration, the settings, config_name_ and hooks are all left untouched.
  if (!lines) return false;
  settings_.SetLines(std::move(*lines));
  config_name_ = upper;
  // Raised only after both the lines and the name are in place.
  if (OnRestoreEnd) OnRestoreEnd();
  return true;
}

void TConfigStoreComponent::Save(std::string_view name) {
  const std::string upper = host::ConfigName(name);
  // Raised before the lines are read for the store, so anything the hook writes into settings_ is
  // saved.
  if (OnStoreStart) OnStoreStart();
  host::Current().Configs().Save(address_, upper, settings_.Lines(), kOwner);
  // Recorded only once the store's Save has returned, so a raising save keeps the old name.
  config_name_ = upper;
}

bool TConfigStoreComponent::LoadDialog() {
  RequireDialogs();
  std::optional<std::string> chosen = platform::ChooseName(
      "Konfiguration laden", host::Current().Configs().List(address_), false, "");
  // A cancelled choice returns false without loading. A chosen but missing name also returns
  // false.
  return chosen && Load(*chosen);
}

bool TConfigStoreComponent::SaveDialog() {
  RequireDialogs();
  std::optional<std::string> chosen =
      platform::ChooseName("Konfiguration speichern unter",
                           host::Current().Configs().List(address_), true, config_name_);
  if (!chosen) return false;
  Save(*chosen);
  return true;
}

bool TConfigStoreComponent::DeleteDialog() {
  RequireDialogs();
  std::optional<std::string> chosen = platform::ChooseName(
      "Konfiguration löschen", host::Current().Configs().List(address_), false, "");
  // Returns the store's own answer to the delete, and false on cancel.
  return chosen && host::Current().Configs().Delete(address_, host::ConfigName(*chosen));
}

void RequireDialogs() {
  if (!platform::TApplication::HasCurrent()) {
    throw std::runtime_error("Für die Einstellungen ist keine Bedienoberfläche verfügbar.");
  }
}

std::string PrintableName(std::string_view name) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes below 0x20 and DEL are escaped, and bytes from 0x80 up pass unchanged. For example,
    // 0x1B gives b >> 4 = 1 and b & 15 = 11, so "\x1B".
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += digits[b >> 4];
      out += digits[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string MissingConfigurationText(std::string_view name,
                                     const std::vector<std::string>& existing) {
  std::string text = "Konfiguration \"" + PrintableName(name) + "\" fehlt; vorhanden: ";
  // With nothing stored, the text ends in "keine".
  if (existing.empty()) return text + "keine";
  for (size_t i = 0; i < existing.size(); ++i) {
    if (i > 0) text += ", ";
    // The empty name is the default configuration.
    text += existing[i].empty() ? std::string("(Standard)") : PrintableName(existing[i]);
  }
  return text;
}

}  // namespace vela::framework
