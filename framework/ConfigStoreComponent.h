// A generator's access to the suite's configuration store: the current address, loading and
// saving its settings list under a name or as the default, and the store's load, save and delete
// dialogs (name choices of the form toolkit, platform/Dialogs.h). Names are upper-cased before
// they reach the store; the owner text of named configurations is "0".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/SettingsList.h"
#include "host/ConfigStore.h"

namespace vela::framework {

class TConfigStoreComponent {
 public:
  explicit TConfigStoreComponent(SettingsList& settings) : settings_(settings) {}

  const host::StoreAddress& Address() const { return address_; }
  void SetAddress(host::StoreAddress address) { address_ = std::move(address); }

  bool Exists(std::string_view name);
  // The names of the configurations at the address, in ascending order ("" is the default).
  std::vector<std::string> Names();
  // Fills the settings list from the configuration; false (list unchanged) when there is none.
  bool Load(std::string_view name);
  bool LoadDefault() { return Load({}); }
  void Save(std::string_view name);
  void SaveDefault() { Save({}); }

  // The store's dialogs, shown modally on this thread's application; false when cancelled.
  // Without an application object (an unattended run) they raise.
  bool LoadDialog();
  bool SaveDialog();
  bool DeleteDialog();

  // The configuration last loaded or saved ("" for the default).
  const std::string& ConfigName() const { return config_name_; }

  // Raised before the store saves the settings list and after it has filled it.
  std::function<void()> OnStoreStart;
  std::function<void()> OnRestoreEnd;

 private:
  SettingsList& settings_;
  host::StoreAddress address_;
  std::string config_name_;
};

// Raises std::runtime_error when this thread runs no application object, so no dialog can be
// shown (an unattended run has none).
void RequireDialogs();

// A name from the suite as it may be shown: control characters (CR, LF, ESC, ...) as "\xNN".
std::string PrintableName(std::string_view name);

// What a run is told when its named configuration is missing: the name and the names there are
// ("(Standard)" for the default): Konfiguration "X" fehlt; vorhanden: (Standard), MEIER.
std::string MissingConfigurationText(std::string_view name,
                                     const std::vector<std::string>& existing);

}  // namespace vela::framework
