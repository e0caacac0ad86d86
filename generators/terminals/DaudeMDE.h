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
// excluded (WGN prefixes) and, with NullBestand, they have physical stock.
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
#include "collections/ORB_List.h"
#include "framework/VODOveerator.h"
#include "generators/terminals/TerminalRules.h"
#include "host/Tables.h"
#include "platform/RecordWriter.h"

namespace vela::generators {

// What the EAN file needs of an exported article; one per article, so kept small: the size run
// is shared by index into the run's table entry.
struct TORB_ArtKernDaten {
  int64_t ArtikelKey = 0;
  int32_t GGIndex = -1;  // index into TDaudeMDE's size-run table
  std::string ArtNu;
  auto operator<=>(const TORB_ArtKernDaten&) const = default;
};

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

  // "1" is true, "0" false, anything else the default.
  static bool ConvStrToBool(std::string_view value, bool default_value);
  // Bytes of terminal memory a size text such as "2,0 MB" stands for (0 when it has no number).
  static int64_t SpeicherAusText(std::string_view mde_mem);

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
  void ErzeugeArtFelderFuellen(const host::Article& art, std::string groesse, int position);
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
  struct Groessenlauf {
    std::string id;
    std::optional<host::SizeRun> run;  // nothing when the suite has no run of that id
  };
  using Preis = terminal::Preis;

  // The common start and end of every file, and one record.
  void DateiBeginnen(const std::string& name, const std::vector<std::string>& fields);
  void DateiBeenden(int code, std::string_view operation);
  // Opens the file on the first record and writes scWriteFields; a failure is logged with the
  // code. False when the file cannot be opened (no further record can be written).
  bool SchreibeSatz(int code, std::string_view operation);
  void MeldeFehler(int code, std::string_view operation, std::string_view text);

  static int64_t PhysischerBestand(const host::StockRow& r);
  bool HatBestand(int64_t key);
  bool WGNPasst(std::string_view goods_group) const;
  int32_t GroessenlaufIndex(const std::string& id);
  // The company-wide prices of the kind in use for the article, valid today.
  void LadePreise(int64_t key);
  void PreisMerken(const host::PriceRow& r);
  // The loaded price whose size range holds the position, times 100 and rounded; 0 without one.
  int64_t PreisFuerPosition(int position) const;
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
  std::unique_ptr<host::Reader<host::Article>> FAAFile;
  std::unique_ptr<host::Reader<host::Article>> FArtlesSimple;
  std::unique_ptr<host::Reader<host::StockRow>> FBestand;
  std::unique_ptr<host::Reader<host::PriceRow>> FPreise;
  std::unique_ptr<host::Reader<host::Barcode>> FBarcodes;
  std::unique_ptr<host::Reader<host::BusinessPartner>> FLieferanten;
  std::unique_ptr<host::Reader<host::GoodsGroupPrice>> FPS56File;
  TORB_List<TORB_ArtKernDaten> FArtKernDaten;
  std::vector<Groessenlauf> FGroessenlaeufe;
  TORB_Dictionary<std::string, int32_t> FGroessenlaufIndex;
  TORB_Dictionary<int64_t, std::string> FLieferantenTexte;
  std::vector<Preis> FGeladenePreise;
  std::vector<host::Barcode> FEANs;
  std::string FHeute;            // today as "YYYY-MM-DD", for the prices' valid_from
  bool FDateiDefekt = false;     // the current file could not be opened, or lost data
  bool FFehlerGemeldet = false;  // the current file's failure is in the error log
};

}  // namespace vela::generators
