// Generators that exist only in the tests. TTestGen writes ANZAHL numbered lines into the file
// DATEI of the suite's "MDEData" folder, one Progress() per line, optionally waiting WARTEN ms
// per line, and raises from Verarbeiten when FEHLER is "J". With DATEIEN=n (n > 0) it writes n
// such files instead, named after DATEI with "-1", "-2", ... before the extension, each through
// the file service's safe write, and counts them (FileCount, CurFileCount). WARNUNG=text logs that
// text as a warning of the run; PROTOKOLL=J keeps a run log, LOG/testgen.log, with a block per run
// and a line per file. It also writes "lauf-info.txt" (batch flag, configuration user,
// period and export path the run received), which a cancel does not remove. ANBIETEN=J offers
// every file it writes for download, "lauf-info.txt" too (the run's result keeps only what the
// run wrote safely). Registered as the exporter of kind 0 and the importer of kind 57.
#pragma once

#include <string>
#include <vector>

#include "framework/VODOveerator.h"

namespace vela::testing {

class TTestGen : public framework::TVODOveerator {
 public:
  static const framework::TVODOveeratorClass& Class();        // exporter, kind 0
  static const framework::TVODOveeratorClass& ImportClass();  // importer, kind 57
  explicit TTestGen(const framework::TVODOveeratorClass& cls = Class()) : TVODOveerator(cls) {}

  // Properties and their defaults.
  std::string FDatei = "testgen.txt";
  int FAnzahl = 3;
  bool FFehler = false;
  int FWartenMs = 0;
  int FDateien = 0;
  std::string FWarnung;
  bool FProtokoll = false;
  bool FAnbieten = false;
  std::vector<std::string> FListe;

  // What the tests observe and steer.
  int resources_created = 0;
  int resources_destroyed = 0;
  int files_clear_calls = 0;
  int aufraeumen_calls = 0;
  bool fail_config_save = false;

  // Access for the tests to protected members.
  using TVODOveerator::Config_Load_Dialog;
  using TVODOveerator::Config_Save_Dialog;
  using TVODOveerator::FForceSave;
  framework::SettingsList& Config() { return strConfig; }
  const std::string& CfgUsername() const { return FCfgUsername; }
  const host::StoreAddress& StoreAddress() const { return fmsConfig.Address(); }

  void NutzerZeitraum(framework::TDateTime von, framework::TDateTime bis,
                      const std::string& pfad) override;
  void Verarbeiten() override;
  void Config_Load(std::string_view name) override;
  void Config_Save(std::string_view name) override;

 protected:
  void Resources_Create() override;
  void Resources_Destroy() override;
  void FilesClear() override;
  void AufraeumenNachVerarbeitung() override;

 private:
  framework::TDateTime von_ = 0, bis_ = 0;
  std::string pfad_;
};

// Registers both test generator classes (once per process), the exporter with the base launcher.
void RegisterTestGenerators();

}  // namespace vela::testing
