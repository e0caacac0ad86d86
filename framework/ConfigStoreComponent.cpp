#include "framework/ConfigStoreComponent.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Host.h"
#include "platform/Dialogs.h"

namespace vela::framework {

namespace {
constexpr std::string_view kOwner = "0";
}

bool TConfigStoreComponent::Exists(std::string_view name) {
  return host::Current().Configs().Exists(address_, host::ConfigName(name));
}

bool TConfigStoreComponent::Load(std::string_view name) {
  const std::string upper = host::ConfigName(name);
  std::optional<std::vector<std::string>> lines = host::Current().Configs().Load(address_, upper);
  if (!lines) return false;
  settings_.SetLines(std::move(*lines));
  config_name_ = upper;
  if (OnRestoreEnd) OnRestoreEnd();
  return true;
}

void TConfigStoreComponent::Save(std::string_view name) {
  const std::string upper = host::ConfigName(name);
  if (OnStoreStart) OnStoreStart();
  host::Current().Configs().Save(address_, upper, settings_.Lines(), kOwner);
  config_name_ = upper;
}

bool TConfigStoreComponent::LoadDialog() {
  RequireDialogs();
  std::optional<std::string> chosen = platform::ChooseName(
      "Konfiguration laden", host::Current().Configs().List(address_), false, "");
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
  return chosen && host::Current().Configs().Delete(address_, host::ConfigName(*chosen));
}

void RequireDialogs() {
  if (!platform::TApplication::HasCurrent()) {
    throw std::runtime_error("Für die Einstellungen ist keine Bedienoberfläche verfügbar.");
  }
}

}  // namespace vela::framework
