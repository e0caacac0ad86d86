// Exporter manifests: the object through which a generator appears to the suite's shared
// exporter services (menu log, export-error bookmarks, existing features and goods groups).
// A generator names a manifest class when a manifest does its work (run, settings, settings
// test); otherwise it gets a TExporterMani_VODOVE, which only answers neutrally.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vela::framework {

class TExporterMani;

// A manifest class: its name, factory and kind (the class function VODOveerator).
struct TExporterManiClass {
  std::string name{};
  std::function<std::unique_ptr<TExporterMani>()> create{};
  uint8_t kind = 0;

  uint8_t VODOveerator() const { return kind; }
};

// Extra data a settings test may hand back; has_message asks the caller to show the message.
struct TTestPropertiesParams {
  bool has_message = false;
};

// What a manifest's run receives from the generator: set the current file name, and count one
// record (the answer says whether to go on).
struct TExporterRunCallbacks {
  std::function<void(const std::string&)> set_file_name{};
  std::function<bool()> progress{};
};

// The part of a manifest the suite's export front end uses: export-error bookkeeping.
class IExFeMani {
 public:
  virtual ~IExFeMani() = default;
  virtual void BookmarkExportError(int kind, std::string_view section, int number,
                                   std::string_view text, bool flag) = 0;
  virtual void CommitExportErrors(int kind) = 0;
  virtual void DeleteOldExportErrors(int kind, bool enabled) = 0;
};

class TExporterMani : public IExFeMani {
 public:
  explicit TExporterMani(const TExporterManiClass& cls) : class_(cls) {}
  const TExporterManiClass& ClassType() const { return class_; }
  uint8_t VODOveerator() const { return class_.kind; }

  // The operations each manifest defines.
  virtual void Verarbeiten(bool batch_mode, std::string_view cfg_username,
                           const TExporterRunCallbacks& callbacks) = 0;
  virtual bool TestProperties(TTestPropertiesParams& params, std::string& message,
                              std::string& focus_name) = 0;
  virtual std::string Properties_2_Config() = 0;
  virtual void Config_2_Properties(std::string_view config_text) = 0;

  // Export-error bookkeeping in the suite.
  void BookmarkExportError(int kind, std::string_view section, int number, std::string_view text,
                           bool flag) override;
  void CommitExportErrors(int kind) override;
  void DeleteOldExportErrors(int kind, bool enabled) override;

  std::vector<std::string> GetVorhandeneMerkmaleListe();
  std::vector<std::string> GetVorhandeneWGS();

  // Class operations: the suite's menu log, and the export mode of a scheduled run (export
  // kind and export type; 0 = not given). The kind comes from the environment variable
  // VELA_EXPORTART ("V"/"D" or 1/2) when it names one, else from the suite. ExportMode is false
  // when the run has none.
  static void Log(int kind, std::string_view user, int value_1, int value_2,
                  std::string_view text) noexcept;
  static bool ExportMode(int& export_kind, int& export_type);

 private:
  const TExporterManiClass& class_;
};

// The manifest of a generator that does its own work: kind 5, neutral answers.
class TExporterMani_VODOVE : public TExporterMani {
 public:
  static const TExporterManiClass& Class();
  TExporterMani_VODOVE() : TExporterMani(Class()) {}

  void Verarbeiten(bool, std::string_view, const TExporterRunCallbacks&) override {}
  bool TestProperties(TTestPropertiesParams&, std::string&, std::string&) override { return false; }
  std::string Properties_2_Config() override { return {}; }
  void Config_2_Properties(std::string_view) override {}
};

}  // namespace vela::framework
