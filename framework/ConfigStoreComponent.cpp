#include "framework/ConfigStoreComponent.h"

#include "framework/ConfigDialogs.h"
#include "host/Host.h"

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
  ConfigUi& ui = RequireConfigUi();
  std::optional<std::string> chosen =
      ui.LoadDialog(address_, host::Current().Configs().List(address_));
  return chosen && Load(*chosen);
}

bool TConfigStoreComponent::SaveDialog() {
  ConfigUi& ui = RequireConfigUi();
  std::optional<std::string> chosen =
      ui.SaveDialog(address_, host::Current().Configs().List(address_), config_name_);
  if (!chosen) return false;
  Save(*chosen);
  return true;
}

bool TConfigStoreComponent::DeleteDialog() {
  ConfigUi& ui = RequireConfigUi();
  std::optional<std::string> chosen =
      ui.DeleteDialog(address_, host::Current().Configs().List(address_));
  return chosen && host::Current().Configs().Delete(address_, host::ConfigName(*chosen));
}

}  // namespace vela::framework
