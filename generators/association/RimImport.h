// TRIMImport: brings the buying association's category tree or its brand list into the suite.
// The data come from ".rim" files in a local folder, or from the association's RIM web service
// (RimWs.h), whose answers are first stored as ".rim" files in the download folder
// ("Kategorien_ANWRSchuh.rim"). Each file is booked as a whole, then marked done by the extension
// ".ERL" in place of ".rim" (an existing ".ERL" is never replaced: the file then stays ".rim").
//
// Categories become the three-level goods-group system "RIMKAT" with generated identifiers
// (Kennungen: 2, 4 and 6 digits, each beginning with its parent's); a category already imported
// keeps its Kennung through the map of outside numbers, as long as it still fits its parent.
// Brands become brand records, found again by the same map.
//
//   TRIMImport g;                // importer, kind 59, scheduler name RIMIMPORT
//   g.Init("");                  // settings LOKVERZEICHNIS, FTPZWISCHEN, RIMDATENLOKAL, ...
//   g.Verarbeiten_Start();       // the check of the folders
//   g.Verarbeiten();             // download (web service), the ".rim" files: read, book, mark
//   g.Verarbeiten_Ende();
//   g.Done("");
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/VODOveerator.h"
#include "generators/association/RimWs.h"
#include "host/Logs.h"
#include "host/Tables.h"

namespace vela::generators {

enum class TVELA_RIM_ImportArt { riaKategorien = 0, riaMarken = 1 };

enum class TORB_RIMVerband {
  rimANWR,
  rimANWRGarantA,
  rimANWRGarantCH,
  rimGarant,
  rimGarantCH,
  rimGoldkrone,
  rimREXOR,
  rimSPORT2000,
};

// "Kategorien", "Marken".
const std::string& ImportArtName(TVELA_RIM_ImportArt art);
// "K", "M".
const std::string& ImportArtKuerzel(TVELA_RIM_ImportArt art);
// The association's name, shown and stored ("ANWRSchuh", ...).
const std::string& VerbandName(TORB_RIMVerband verband);
// Every association in order.
const std::vector<TORB_RIMVerband>& AlleVerbaende();

// The stored code compared exactly (case matters) with the codes in order; the first value when
// none matches.
TVELA_RIM_ImportArt Kuerzel_2_TVELA_RIM_Importart(std::string_view code);
TORB_RIMVerband String_2_TORB_RIMVerband(std::string_view name);

// An answer as the service sent it, with the prefixes "soap:" and "diffgr:" removed from the
// names of elements and attributes; texts, attribute values, comments and CDATA stay as they are.
// Fed piece by piece; the pieces may split the answer anywhere.
class TPraefixFilter {
 public:
  // Appends the filtered piece to out.
  void Feed(std::string_view piece, std::string& out);
  // What is still held at the end of the answer.
  void Finish(std::string& out);

 private:
  enum class State { kText, kOpen, kName, kTag, kValue, kSpecial };
  void EndName(std::string& out);
  State state_ = State::kText;
  std::string name_;
  char quote_ = 0;
  std::string special_end_;  // "-->", "]]>" or "?>"
  std::string tail_;         // the last characters of a comment, CDATA or instruction
  std::string opening_;      // "<!" so far: what kind of special section follows
};

// The category tree of one file: rows with their child rows, three levels deep at most. A row
// keeps only what the checks, the numbering and the booking need: numbers, places in the tree,
// and its name in one text store of the tree.
class TWGHierarchie {
 public:
  static constexpr uint32_t kRoot = 0;
  static constexpr uint32_t kKeine = UINT32_MAX;
  struct Zeile {
    int32_t level = 0;
    int32_t id = 0;
    int32_t parent_id = -1;
    // The Kennung's digits as a number (2 digits per level, leading zeros); -1: none yet.
    int32_t kennung = -1;
    int32_t tiefe = 0;       // 1 for a root row
    bool verworfen = false;  // not booked (an identifier overflow), nor its subtree
    uint32_t name_at = 0, name_len = 0;
    // The children in order: the first, the last, and each child's next sibling.
    uint32_t erstes_kind = kKeine, letztes_kind = kKeine, naechste = kKeine;
  };

  void Clear();
  // The root (index kRoot) and the rows; a row's index stays valid until Clear.
  Zeile& operator[](uint32_t i) { return zeilen_[i]; }
  const Zeile& operator[](uint32_t i) const { return zeilen_[i]; }
  size_t Size() const { return zeilen_.size() - 1; }
  // The row of an id; nothing when the tree has none.
  std::optional<uint32_t> Suche(int32_t id) const;
  // Appends a row below parent, with its name.
  uint32_t Hinzu(uint32_t parent, const Zeile& zeile, std::string_view bezeichnung);
  std::string_view Bezeichnung(uint32_t i) const {
    return std::string_view(namen_).substr(zeilen_[i].name_at, zeilen_[i].name_len);
  }
  // The row's Kennung as text ("05", "0512", ...); empty when it has none.
  std::string Kennung(uint32_t i) const;

 private:
  std::vector<Zeile> zeilen_{Zeile{}};
  std::string namen_;
  std::unordered_map<int32_t, uint32_t> ids_;
};

class TRIMImport : public framework::TVODOveerator {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TRIMImport(const framework::TVODOveeratorClass& cls = Class());
  ~TRIMImport() override;

  static constexpr const char* kSystem = "RIMKAT";
  static constexpr const char* kSystemName = "RIM-Kategoriensystem";

  // Settings.
  bool RIMLokal() const { return FRIMLokal; }
  void SetRIMLokal(bool v) { FRIMLokal = v; }
  const std::string& LokVerzeichnis() const { return FLokVerzeichnis; }
  void SetLokVerzeichnis(std::string v) { FLokVerzeichnis = std::move(v); }
  const std::string& DownloadVerz() const { return FDownloadVerz; }
  void SetDownloadVerz(std::string v) { FDownloadVerz = std::move(v); }
  TVELA_RIM_ImportArt ImportArt() const { return FImportArt; }
  void SetImportArt(TVELA_RIM_ImportArt v) { FImportArt = v; }
  TORB_RIMVerband Verband() const { return FRIMVerband; }
  void SetVerband(TORB_RIMVerband v) { FRIMVerband = v; }
  const std::string& Hauptgruppe() const { return FHauptgruppe; }
  void SetHauptgruppe(std::string v) { FHauptgruppe = std::move(v); }

  static const framework::SettingsBinding<TRIMImport>& Einstellungen();
  void Config2Properties();
  void Properties2Config();

  // The check of the folders: 0 when it passes, else 1010 (local folder missing), 1011
  // (download folder blank) or 1012 (download folder missing), with its text.
  int Pruefe(std::string* text = nullptr) const;
  // The check, its failure reported as an export error and at error level.
  bool TestData();

  void Verarbeiten_Start() override;
  void Verarbeiten() override;

  // The files found for the run, in name order without regard to case.
  const std::vector<std::string>& RIMFiles() const { return FRIMFiles; }
  // The tree of the last category file (tests).
  const TWGHierarchie* WGHierarchie() const { return FWGHierarchie.get(); }

  // A new Kennung for a row of the table (the children of parent; the root rows for kRoot) on
  // level 1 to 3, under the parent's Kennung p (as a number; unused on level 1); nothing
  // (reported) when the level has no room. A Kennung is handled as its digits' number, the level
  // telling its length.
  std::optional<int32_t> Get_NewKennung(uint32_t parent, int level, int32_t p);

  // Reads a stored answer into the array (RimWs.h); raises as the reader does.
  bool ReadCategories(const std::filesystem::path& file, TORB_RIMCategories& categories);
  bool ReadBrands(const std::filesystem::path& file, TORB_RIMBrands& brands);
  // The same, each row handed on as soon as it is read.
  bool ReadCategories(const std::filesystem::path& file, const CategoryFn& row);
  bool ReadBrands(const std::filesystem::path& file, const BrandFn& row);

 protected:
  friend class TfrmRIMImport;  // its load and save buttons run the configuration dialogs
  void Config_Load(std::string_view config_name) override;
  void Config_Save(std::string_view config_name) override;
  void Config_Load_Dialog() override;
  void Config_Save_Dialog() override;
  void Resources_Create() override;
  void Resources_Destroy() override;
  void FilesClear() override {}

  // Downloads when the run does, then lists the ".rim" files of the run's folder. False when
  // nothing is to be read.
  bool Dateien_Suchen();
  // Download: calls the service, whose answer HTTPRioAfterExecute stores. False when nothing
  // was stored (the reason is logged; a cancel sets Abort).
  bool Verarbeiten_Download();
  void HTTPRioAfterExecute(const std::string& method, platform::SoapAnswer& answer);
  // One file: true when everything of it was booked.
  bool Datei_Einlesen(const std::filesystem::path& file);
  void Datei_Auf_ERL_Setzen(const std::filesystem::path& file);

  // Categories.
  void Warengruppenschluessel_RIM_Buchen();
  bool Warengruppen_VRList_Einlesen(const std::filesystem::path& file);
  void Zeile_Warengruppe_Verarbeiten(int32_t level, int32_t catID, const std::string& catNameDE,
                                     int32_t ParentID);
  void Zeile_Hinzu(const TWGHierarchie::Zeile& zeile, std::string_view bezeichnung);
  bool Zeile_Suchen_Einfuegen(const TWGHierarchie::Zeile& zeile, std::string_view bezeichnung);
  void Warengruppen_VRList_AusDB_Anreichern();
  void Zeile_Anreichern(uint32_t zeile);
  void Hierarchie_Kennungen_Vergeben_Leere_Zeilen();
  void Werte_Anreichern(uint32_t parent, int level);
  bool Warengruppen_Daten_Buchen();
  void Warengruppe_Gebucht(int n);

  // Brands.
  bool Marken_RIM_Importieren(const std::filesystem::path& file);
  void Zeile_Marke_Verarbeiten(int32_t linID, const std::string& linBrand,
                               const std::string& linInfoDE);

  host::Tables& FWGSMani();
  host::Tables& FWGNMani() { return FWGSMani(); }
  host::GroupBrandTables& HEMAMani_GoC() { return FWGSMani(); }
  host::GroupBrandTables& GPNummern_GoC() { return FWGSMani(); }
  TWGHierarchie& WGHierarchie_GoC();

 private:
  void Melde(std::string_view operation, std::string_view text, host::LogLevel level);
  // The main group's key for the setting (a key or a name); raises when the suite has neither.
  std::string HauptgruppenSchluessel();

  // Settings.
  bool FRIMLokal = false;
  std::string FLokVerzeichnis;
  std::string FDownloadVerz;
  TVELA_RIM_ImportArt FImportArt = TVELA_RIM_ImportArt::riaKategorien;
  TORB_RIMVerband FRIMVerband = TORB_RIMVerband::rimANWR;
  std::string FHauptgruppe;

  // A run.
  std::filesystem::path FVerarbVerzeichnis;
  bool FStartFehler = false;  // the start failed: nothing is read
  std::unique_ptr<TORB_XML_Reader> FXMLReader;
  std::vector<std::string> FRIMFiles;
  std::unique_ptr<TWGHierarchie> FWGHierarchie;
  // Stored answer of the download (the error of storing it, when there was one).
  std::optional<std::string> FSpeicherFehler;
  // Per category file: the largest booked number of each level under each parent Kennung.
  // Keyed by level and parent Kennung (GebuchtSchluessel).
  std::unordered_map<int64_t, int32_t> FGebuchtMax;
  host::GoodsGroup FGruppe;  // the record each goods group is booked through
  int FSeitGebucht = 0;
  // Brands: the day of the file's bookings and the record each brand is booked through.
  std::string FHeute;
  host::Brand FMarke;
};

}  // namespace vela::generators
