// TDaudeMDE: the master files of the Daude handheld terminals. One run writes, into the suite's
// "MDEData" folder, fixed-width records (Windows-1252, each ended by CR LF):
//
//   filstamm.mde  FIL=4 ORT=40 STRASSE=40             one per branch
//   mabstamm.mde  MITA=4 NAME=40 VORNAME=40           one per member of staff
//   artstamm.mde  ARTNU=9 GROESSE=3 MERKMAL=20 SVK=7  one per article ("XXX") or article size
//   eanstamm.mde  EAN=13 ARTNU=9 GROESSE=3            one per valid EAN of an exported article
//   wgrstamm.mde  WGN=6 SVK=7 ARTNU=9                 one per goods-group price entry
//
// "qazstamm.mde" is not written, only removed at the start of a run and counted by the memory
// check. Articles are exported when their type code is 1, 5, 6 or 9, their goods group is not
// excluded (WGN prefixes) and, with NullBestand, they have physical stock (the article selection
// of ArtikelAuswahl.h). The EAN file is written in the same pass as the article file, so nothing
// per article is kept in memory.
//
//   TDaudeMDE g;
//   g.Init("");            // the default configuration
//   g.Verarbeiten_Start();
//   g.Verarbeiten();
//   g.Verarbeiten_Ende();  // memory check, or removal of all six files after a cancel
//   g.Done("");
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collections/ORB_Dictionary.h"
#include "framework/VODOveerator.h"
#include "generators/terminals/ArtikelAuswahl.h"
#include "host/Tables.h"
#include "platform/RecordWriter.h"

namespace vela::generators {

class TDaudeMDE : public framework::TVODOveerator {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TDaudeMDE(const framework::TVODOveeratorClass& cls = Class());
  ~TDaudeMDE() override;

  // The six files, in the order the memory check adds them up.
  static const std::vector<std::string>& Dateien();

  // Settings.
  const std::string& MDEMem() const { return FMDEMem; }
  void SetMDEMem(std::string v) { FMDEMem = std::move(v); }
  bool KVKstattSVK() const { return FKVKstattSVK; }
  void SetKVKstattSVK(bool v) { FKVKstattSVK = v; }
  bool NullBestand() const { return FNullBestand; }
  void SetNullBestand(bool v) { FNullBestand = v; }
  bool MemInfo() const { return FMemInfo; }
  void SetMemInfo(bool v) { FMemInfo = v; }
  bool LiefArt() const { return FLiefArt; }
  void SetLiefArt(bool v) { FLiefArt = v; }
  bool BestellNr() const { return FBestellNr; }
  void SetBestellNr(bool v) { FBestellNr = v; }
  bool Merkmal() const { return FMerkmal; }
  void SetMerkmal(bool v) { FMerkmal = v; }
  int MerkmalNr() const { return FMerkmalNr; }
  void SetMerkmalNr(int v) { FMerkmalNr = v; }
  bool EANExport() const { return FEANExport; }
  void SetEANExport(bool v) { FEANExport = v; }
  const std::vector<std::string>& WGN() const { return FWGN; }
  void SetWGN(std::vector<std::string> v) { FWGN = std::move(v); }

  void Verarbeiten_Start() override;
  void Verarbeiten() override;
  void Verarbeiten_Ende() override;

  // The settings keys in the order they are written, with their rules and defaults.
  static const framework::SettingsBinding<TDaudeMDE>& Einstellungen();
  // Bytes of terminal memory a size text such as "2,0 MB" stands for (0 when it has no number).
  static int64_t SpeicherAusText(std::string_view mde_mem);
  // Whether the text spells a memory size (a number once "M", "B", blanks and commas are gone,
  // or nothing).
  static bool IstSpeicherText(std::string_view mde_mem);

 protected:
  void Config_Load(std::string_view config_name) override;
  void Config_Save(std::string_view config_name) override;
  void Resources_Create() override;
  void Resources_Destroy() override;
  void Resources_InitF(std::string_view user_name) override;
  void Resources_DoneF(std::string_view user_name) override;
  void FilesClear() override;

  void ErzeugeFil();
  void ErzeugeMit();
  void ErzeugeArt();
  void ErzeugeEAN();
  void ErzeugeWGN();
  // Fills scWriteFields for one article record at a size position (GROESSE given).
  void ErzeugeArtFelderFuellen(const host::ArticleCore& art, std::string groesse, int position,
                               const std::vector<terminal::Preis>& preise);
  void WriteEmptyFile();
  // Whether the article passes the stock test (always without NullBestand).
  bool BestandTest(int64_t key);
  // Whether the article's goods group is not excluded by the WGN list.
  bool WGNTest(int64_t key);
  void AlocArtsimple();
  int64_t GetFileSize(const std::string& file_name);

  platform::RecordWriter frWriter;
  std::vector<std::string> scWriteFields;

 private:
  // A file being written: its writer, the catalogue code of its failures and its state.
  struct Datei {
    platform::RecordWriter& writer;
    int code;
    std::string_view operation;
    bool defekt = false;    // could not be opened or lost data: no record can be written
    bool gemeldet = false;  // its failure is in the error log
  };

  // The common start and end of every file, and one record.
  void DateiBeginnen(Datei& d, const std::string& name, const std::vector<std::string>& fields);
  void DateiBeenden(Datei& d);
  // Opens the file on the first record and writes the values; a failure is logged with the
  // file's code. False when the file cannot be opened (no further record can be written).
  bool SchreibeSatz(Datei& d, const std::vector<std::string>& values);
  void MeldeFehler(Datei& d, std::string_view text);
  // The EAN records of an exported article, written beside its article records.
  bool SchreibeEANs(Datei& d, const host::SizeRun& run, const std::string& article_number);
  void WriteEmptyFile(platform::RecordWriter& writer);
  // The selection with the settings of the moment.
  terminal::TArtikelAuswahl& Auswahl();
  std::string LieferantenText(int64_t partner_no);
  std::filesystem::path Pfad(const std::string& name);

  // Settings.
  std::string FMDEMem;
  bool FKVKstattSVK = false;
  bool FNullBestand = true;
  bool FMemInfo = true;
  bool FLiefArt = true;
  bool FBestellNr = false;
  bool FMerkmal = false;
  int FMerkmalNr = 1;
  bool FEANExport = false;
  std::vector<std::string> FWGN;

  // Working objects of a run.
  std::unique_ptr<host::Reader<host::Branch>> FFiliaTab;
  std::unique_ptr<host::Reader<host::Client>> FMandanten;
  std::unique_ptr<host::Reader<host::Staff>> FGPData;
  std::unique_ptr<host::Reader<host::Barcode>> FBarcodes;
  std::unique_ptr<host::Reader<host::BusinessPartner>> FLieferanten;
  std::unique_ptr<host::Reader<host::GoodsGroupPrice>> FPS56File;
  // The articles, their stock, size runs and prices (ArtikelAuswahl.h).
  std::unique_ptr<terminal::TArtikelAuswahl> FAuswahl;
  // The EAN file, written beside the article file in the article pass.
  platform::RecordWriter frWriterEAN;
  std::optional<Datei> FEANDatei;
  TORB_Dictionary<int64_t, std::string> FLieferantenTexte;
  std::vector<host::Barcode> FEANs;
  std::vector<std::string> FEANFelder;
  std::string FHeute;  // today as "YYYY-MM-DD", for the prices' valid_from
};

}  // namespace vela::generators
