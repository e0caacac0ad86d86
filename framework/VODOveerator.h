// TVODOveerator: the base of every exporter and importer. One object serves one run:
//
//   std::unique_ptr<TVODOveerator> g = cls.create();
//   g->Init(user);               // resources, the user's named configuration (or the default)
//   g->SetBatchMode(batch);
//   g->Verarbeiten_Start();      // counters and cancel flag reset, old output removed
//   g->Verarbeiten();            // the generator's work; Progress() per record
//   g->Verarbeiten_Ende();       // partial output removed after a cancel, else tidy up
//   g->Done(user);               // configuration saved (never in batch mode), resources freed
//
// A generator class is known to the program by a TVODOveeratorClass descriptor: its name, a
// factory and its class functions (kind, manifest class, save-on-done). Every operation logs
// its own errors under its qualified name and returns its neutral result.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ConfigFrame.h"
#include "framework/ConfigStoreComponent.h"
#include "framework/ExporterMani.h"
#include "framework/SettingsBinding.h"
#include "framework/SettingsList.h"
#include "framework/Types.h"
#include "host/KindTables.h"
#include "host/RunLog.h"
#include "platform/Forms.h"

namespace vela::framework {

class TVODOveerator;

// Progress callback: the handler may set abort to cancel the run.
using TVODOveProgressEvent =
    std::function<void(TVODOveerator& sender, const std::filesystem::path& current_file,
                       int32_t file_count, int32_t cur_file_count, int32_t file_set_count,
                       int32_t set_count, const std::string& set_count_str, bool& abort)>;

// A generator class: name, factory and class functions.
struct TVODOveeratorClass {
  std::string name{};
  std::function<std::unique_ptr<TVODOveerator>()> create{};
  // The class's own kind; without one the kind comes from the manifest class.
  std::optional<uint8_t> kind{};
  const TExporterManiClass* exporter_mani_class = nullptr;
  // Overrides Config_SaveOnDone (default: true exactly when there is no manifest class).
  std::optional<bool> config_save_on_done{};
  bool export_errors_enabled = false;
  // The table of the generator's settings keys (nullptr when it reads and writes them by hand);
  // answers which keys it declares and whether a value can be read.
  const SettingsBindingBase* settings_binding = nullptr;

  // The kind; raises "Kein VODOveeratortyp definiert: " + name when neither the class nor a
  // manifest class gives one.
  uint8_t VODOveerator() const;
  const TExporterManiClass* ExporterManiClass() const { return exporter_mani_class; }
  bool Config_SaveOnDone() const {
    return config_save_on_done.value_or(exporter_mani_class == nullptr);
  }
  bool ExportErrorsEnabled() const { return export_errors_enabled; }
  // The suite's kind-table entry of the kind; raises when the suite has none.
  host::KindInfo KindInfo() const;
};

class TVODOveerator {
 public:
  explicit TVODOveerator(const TVODOveeratorClass& cls);
  virtual ~TVODOveerator();
  TVODOveerator(const TVODOveerator&) = delete;
  TVODOveerator& operator=(const TVODOveerator&) = delete;

  const TVODOveeratorClass& ClassType() const { return class_; }
  const std::string& ClassName() const { return class_.name; }

  // Class functions, answered by the descriptor.
  uint8_t VODOveerator() const { return class_.VODOveerator(); }
  const TExporterManiClass* ExporterManiClass() const { return class_.ExporterManiClass(); }
  bool Config_SaveOnDone() const { return class_.Config_SaveOnDone(); }
  bool ExportErrorsEnabled() const { return class_.ExportErrorsEnabled(); }

  // Run protocol.
  void Init(std::string_view user_name);
  void Done(std::string_view user_name);
  virtual void NutzerZeitraum(TDateTime von_datum, TDateTime bis_datum,
                              const std::string& export_pfad);
  virtual void Verarbeiten_Start();
  virtual void Verarbeiten();
  virtual void Verarbeiten_Ende();

  // Counts one record (file and run), reports progress; false once the run is cancelled.
  bool Progress();
  // Begins a new file or step: its name, its record count back to 0.
  void SetFileName(const std::filesystem::path& file_name);

  bool Abort() const { return FAbort; }
  virtual void SetAbort(bool value);
  bool Initialized() const { return FInitialized; }
  const std::filesystem::path& CurrentFile() const { return FCurrentFile; }
  void SetCurrentFile(std::filesystem::path f) { FCurrentFile = std::move(f); }
  int32_t FileCount() const { return FFileCount; }
  void SetFileCount(int32_t n) { FFileCount = n; }
  int32_t CurFileCount() const { return FCurFileCount; }
  void SetCurFileCount(int32_t n) { FCurFileCount = n; }
  int32_t FileSetCount() const { return FFileSetCount; }
  void SetFileSetCount(int32_t n) { FFileSetCount = n; }
  int32_t SetCount() const { return FSetCount; }
  void SetSetCount(int32_t n) { FSetCount = n; }
  const std::string& SetCountStr() const { return FSetCountStr; }
  void SetSetCountStr(std::string s) { FSetCountStr = std::move(s); }
  bool BatchMode() const { return FBatchMode; }
  void SetBatchMode(bool on) { FBatchMode = on; }
  const TVODOveProgressEvent& OnProgress() const { return FOnProgress; }
  // The generator's own run log, when it keeps one (between its creation and Resources_Destroy).
  const host::RunLogFile* LogFile() const { return FLogFile.get(); }
  void SetOnProgress(TVODOveProgressEvent handler) { FOnProgress = std::move(handler); }
  // Files the run hands to the user (the window's result offers each for download), in the order
  // offered; emptied when a run starts.
  const std::vector<std::filesystem::path>& Downloads() const { return FDownloads; }
  void OfferDownload(std::filesystem::path file) { FDownloads.push_back(std::move(file)); }

  // Settings.
  const SettingsList& Settings() const { return strConfig; }
  std::string GetCfgUsername(std::string_view default_name) const;
  // Addresses the store at this generator's configurations; false (logged) when that failed.
  bool LoadSaveProps();
  void Config_Delete_Dialog();
  bool TestProperties();
  bool TestAndSetConfig();
  // The settings frame, created on first use; it stays with the generator.
  TConfigFrame* ConfigFrame();
  // The generic settings dialog: the frame on a plain form, shown modally; true after OK.
  bool ConfigMaskeExecute();
  // The settings frame that a control sits in (itself included); nullptr when none.
  static TConfigFrame* Config_Frame_4_Sender(platform::TControl* sender);
  void OnConfigLoadClick();
  void OnConfigDeleteClick();
  void OnConfigSaveClick();
  void OnWeiterClick();
  void OnZurueckClick();

  // Exporter manifest.
  TExporterMani* ExporterMani_GoC();
  IExFeMani* ExFeMani_GoC();
  void CommitExportErrors(bool delete_old);
  void BookmarkExportError(int kind, std::string_view section, int number, std::string_view text,
                           bool flag);
  std::vector<std::string> GetVorhandeneMerkmaleListe();
  std::vector<std::string> GetVorhandeneWGS();
  void MenuLog_Append_VODOVE(std::string_view text);

 protected:
  virtual void Config_Load(std::string_view config_name);
  virtual void Config_Save(std::string_view config_name);
  virtual void Config_Load_Dialog();
  virtual void Config_Save_Dialog();
  virtual void Resources_Create();
  virtual void Resources_Destroy();
  virtual void Resources_InitF(std::string_view user_name);
  virtual void Resources_DoneF(std::string_view user_name);
  virtual void DoProgress();
  // Removes the partial output of a run.
  virtual void FilesClear() = 0;
  virtual void AufraeumenNachVerarbeitung();
  virtual void ConfigFrame_Prepare(TConfigFrame& frame);
  virtual void Config_2_Properties(const std::string& config_text);
  virtual bool TestProperties_Do(TTestPropertiesParams& params, std::string& message,
                                 std::string& focus_name);
  virtual void DeleteOldExportErrors();

  SettingsList strConfig;
  TConfigStoreComponent fmsConfig{strConfig};

  bool FInitialized = false;
  std::string FCfgUsername;
  bool FAbort = false;
  std::filesystem::path FCurrentFile;
  int32_t FFileCount = 0;
  int32_t FCurFileCount = 0;
  int32_t FFileSetCount = 0;
  int32_t FSetCount = 0;
  std::string FSetCountStr;
  bool FBatchMode = false;
  TVODOveProgressEvent FOnProgress;
  std::unique_ptr<host::RunLogFile> FLogFile;
  std::unique_ptr<TConfigFrame> FConfigFrame;
  std::unique_ptr<TExporterMani> FExporterMani;
  // Lets Config_Save save in batch mode.
  bool FForceSave = false;

 private:
  const TVODOveeratorClass& class_;
  std::vector<std::filesystem::path> FDownloads;
};

}  // namespace vela::framework
