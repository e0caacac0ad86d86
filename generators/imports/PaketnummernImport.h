// TPaketnummernImport: hands parcel-number files to the suite's parcel-number importers. The files
// come from a local folder or are first downloaded from a server folder into an intermediate
// folder. A file "<importer>_<kind>_<parameter>.<ext>" is booked by the importer of that name
// with that import kind and parameter; a booked file is moved to "PANUDONE/<name>.ERL" below the
// processed folder (replacing an older one). Files of the extension ".ERL" are left alone; files
// downloaded but not booked are archived in folder 27 with a time stamp in their name.
//
//   TPaketnummernImport g;
//   g.Init("");
//   g.Verarbeiten_Start();  // download and collect
//   g.Verarbeiten();        // book file by file
//   g.Verarbeiten_Ende();   // archive what was downloaded and not booked
//   g.Done("");
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/VODOveerator.h"
#include "host/Tables.h"
#include "host/Transfer.h"

namespace vela::generators {

class TPaketnummernImport : public framework::TVODOveerator {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TPaketnummernImport(const framework::TVODOveeratorClass& cls = Class());
  ~TPaketnummernImport() override;

  // The subfolder of booked files and their extension.
  static constexpr const char* kErledigtOrdner = "PANUDONE";
  static constexpr const char* kErledigtEndung = ".ERL";

  // Settings.
  bool PANULokal() const { return FPANULokal; }
  void SetPANULokal(bool v) { FPANULokal = v; }
  const std::string& LokVerzeichnis() const { return FLokVerzeichnis; }
  void SetLokVerzeichnis(std::string v) { FLokVerzeichnis = std::move(v); }
  const std::string& FTPVerbindung() const { return FFTPVerbindung; }
  void SetFTPVerbindung(std::string v) { FFTPVerbindung = std::move(v); }
  const std::string& FTPDownloadVerz() const { return FFTPDownloadVerz; }
  void SetFTPDownloadVerz(std::string v) { FFTPDownloadVerz = std::move(v); }
  bool ImportartStd() const { return FImportartStd; }
  void SetImportartStd(bool v) { FImportartStd = v; }

  void Verarbeiten_Start() override;
  void Verarbeiten() override;
  void Verarbeiten_Ende() override;

  static const framework::SettingsBinding<TPaketnummernImport>& Einstellungen();
  // The checks of a run: true, or false and the catalogue number ("VODOVE") of the first failing
  // one (1010 local folder, 1011 connection, 1012 intermediate folder).
  bool TestData(int& message) const;
  // What a file name says: the importer (created), the import kind and the parameter; false when
  // the name does not follow the convention or names no importer or kind the suite knows.
  static bool Get_Infos_aus_Dateiname(std::string_view name,
                                      std::unique_ptr<host::ParcelNumberImporter>& importer,
                                      char& import_kind, std::string& parameter);
  // The files the run takes, in order (names only).
  const std::vector<std::string>& PANUFiles() const { return FPANUFiles; }

  // The settings form's load, save and delete buttons.
  void KonfigurationLaden() { Config_Load_Dialog(); }
  void KonfigurationSpeichern() { Config_Save_Dialog(); }
  void KonfigurationLoeschen() { Config_Delete_Dialog(); }

 protected:
  void Config_Load(std::string_view config_name) override;
  void Config_Save(std::string_view config_name) override;
  void Config_Load_Dialog() override;
  void Config_Save_Dialog() override;
  void Resources_Create() override;
  void Resources_Destroy() override;
  void FilesClear() override;

  void Config2Properties();
  void Properties2Config();
  void Verarbeiten_Download();
  void SetFTPEvents(bool on);
  void FTPConnect();
  void FTPConnectionFailed();
  // A failed transfer operation: "WEBSHPEX" 1008 with its text; the run goes on.
  void FTPFailure(int kind, const std::string& text);
  void Datei_Auf_ERL_Setzen(const std::filesystem::path& datei);

 private:
  void Archivieren();

  // Settings.
  bool FPANULokal = false;
  std::string FLokVerzeichnis;
  std::string FFTPVerbindung;
  std::string FFTPDownloadVerz;
  bool FImportartStd = false;

  // A run.
  std::filesystem::path FVerarbVerzeichnis;
  std::unique_ptr<host::TransferClient> FFTP;
  bool FFTPConnect = false;
  bool FGeprueft = false;  // the run passed its checks
  std::vector<std::string> FPANUFiles;
};

}  // namespace vela::generators
