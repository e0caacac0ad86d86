// TORB_Mobile_App_DataGen: the export for the retailer's mobile sales apps. For every app k of
// the suite (program_context.app_count) it writes "LizNr_<k>_IOSDATA.EXP" in "MDEData": fixed-
// width records (docs/mobileapp.md) of the app's password, the time of the export, the branch list
// and the hourly sales of the branches of the clients assigned to the app, for the days from
// EXPORTINTERVALL days ago up to today and optionally for the comparison period a year before.
// It uploads every file as "APP_<k>/IOSDATA.EXP" into the login folder of an FTP/SFTP connection
// and then takes in the pictures the apps left in "APP_Bilder" there, booking them to their
// articles (AppPictures.cpp).
//
// The files are built under temporary names, one writer per app, and put in place only when every
// section succeeded; a failed section uploads nothing, so the apps keep the last complete data.
//
//   TORB_Mobile_App_DataGen g;
//   g.Init("");
//   g.Verarbeiten_Start();  // removes the files of the last run
//   g.Verarbeiten();        // files, upload, picture intake
//   g.Verarbeiten_Ende();
//   g.Done("");
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collections/IntKeys.h"
#include "framework/VODOveerator.h"
#include "generators/imports/ArtVodoveTools.h"
#include "host/Tables.h"
#include "host/Transfer.h"
#include "platform/RecordWriter.h"

namespace vela::generators {

// The connection the upload uses when none is set, and the one the picture intake always uses.
inline constexpr std::string_view kAppStandardVerbindung = "KWAFTPDFÜ";

// One entry of the client assignment: the client key (client and partner number) and the app.
struct TORB_LizNrMand {
  TIntPair Mandant;  // Int1 client_no, Int2 partner_no
  int32_t App = 0;
  friend auto operator<=>(const TORB_LizNrMand&, const TORB_LizNrMand&) = default;
  friend bool operator==(const TORB_LizNrMand&, const TORB_LizNrMand&) = default;
};

struct TORB_Mobile_App_Optionen {
  int ExportIntervall = 0;
  bool ExportVergleichdaten = false;
  std::vector<int> Filial_NegativListe;
  int Anzahl_Apps = 0;  // from the suite, never stored
  std::string Passwort;
  std::vector<TORB_LizNrMand> LizNrMand_Zuordnung;
  std::string FTP_Verbindung;
};

// A record field: its name and width.
struct TORB_Writer_FieldInfo {
  std::string_view Name;
  int Length = 0;
};

// One hour of a branch: the sales value in ten-thousandths of the home currency and the quantity.
struct TORB_AppGen_Bucket {
  int64_t Wert = 0;
  int32_t Menge = 0;
};
// One row per branch of the branch table, 24 hours each.
using TORB_AppGen_Export_Struct = std::vector<std::array<TORB_AppGen_Bucket, 24>>;

void ExportData_Init(TORB_AppGen_Bucket& bucket);
// One zeroed row per branch; none without branches.
void ExportStruct_Init(TORB_AppGen_Export_Struct& s, size_t branches);

class TORB_Mobile_App_DataGen : public framework::TVODOveerator {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TORB_Mobile_App_DataGen(const framework::TVODOveeratorClass& cls = Class());
  ~TORB_Mobile_App_DataGen() override;

  // The settings keys in the order they are written, with their rules and defaults.
  static const framework::SettingsBinding<TORB_Mobile_App_DataGen>& Einstellungen();
  // The sixteen record fields, in their order.
  static const std::array<TORB_Writer_FieldInfo, 16>& FieldInfos();
  // "Name=Length", as the record writer takes a field.
  static std::string GenerateFieldDef(const TORB_Writer_FieldInfo& f);

  // Text forms of the list settings: "1;7" and "1-90001#1;2-90002#2". Reading skips entries that
  // are no such entry and names them in skipped.
  static std::vector<int> FilialListeLesen(std::string_view text,
                                           std::vector<std::string>* skipped);
  static std::string FilialListeText(const std::vector<int>& liste);
  static std::vector<TORB_LizNrMand> ZuordnungLesen(std::string_view text,
                                                    std::vector<std::string>* skipped);
  static std::string ZuordnungText(const std::vector<TORB_LizNrMand>& liste);

  // Hundredths of ten-thousandths, halves to even (50 -> 0, 150 -> 2, -150 -> -2).
  static int64_t Hundertstel(int64_t zehntausendstel);
  // value rounded to ten-thousandths as an integer, halves to even.
  static int64_t Zehntausendstel(double value);

  const TORB_Mobile_App_Optionen& Optionen() const { return FOptionen; }
  TORB_Mobile_App_Optionen& Optionen() { return FOptionen; }
  int ExportIntervall() const { return FOptionen.ExportIntervall; }
  bool ExportVergleichdaten() const { return FOptionen.ExportVergleichdaten; }
  const std::string& Passwort() const { return FOptionen.Passwort; }
  const std::vector<int>& Filial_NegativListe() const { return FOptionen.Filial_NegativListe; }
  // The data file of app k in "MDEData".
  static std::filesystem::path DataFile(int k);

  bool MandLizNr_ausgewaehlt(const TIntPair& mandant, int k) const;
  bool Filial_Check(int filiale) const;

  // The picture settings as the intake uses them (after their corrections).
  int BildMaxX() const { return FBildMaxX; }
  int BildMaxY() const { return FBildMaxY; }
  int BildQuality() const { return FBildQuality; }
  // "bild.jpg" at 2026-03-01 12:00:05 gives "bild_20260301120005.tmp".
  static std::string GetTempFTPFileName(std::string_view name);

  void Verarbeiten() override;
  void SetAbort(bool value) override;

 protected:
  void Config_Load(std::string_view config_name) override;
  void Config_Save(std::string_view config_name) override;
  void Resources_Create() override;
  void Resources_Destroy() override;
  void Resources_InitF(std::string_view user_name) override;
  void Resources_DoneF(std::string_view user_name) override;
  void FilesClear() override;

  // The sections; false (logged) when the section failed.
  bool ExportPasswort(int k);
  bool ExportDatum(int k);
  bool ExportFilialen(int k);
  bool ExportUmsaetze();
  bool ExportVergleichsDaten();
  void UploadData();

  // The picture intake (AppPictures.cpp).
  void DownloadPics();
  void Bilder_mitArtNr_verarbeiten();
  void Bilder_ohneArtNr_verarbeiten();

 private:
  struct Filiale {
    int nr = 0;
    TIntPair mandant;
  };
  using Queue = std::vector<std::filesystem::path>;

  void WriterDefaultInit();
  void WriterFields(std::initializer_list<std::string_view> names);
  bool WriterActivate(int k);
  void WriterDeactivate();
  // One record on the active writer; raises when the writer refuses it or a number or the
  // password is wider than its field.
  void WriteRecord(const std::vector<std::string>& values);
  void WriteExportStruct(const TORB_AppGen_Export_Struct& s, const std::string& datum);
  // The branch table (in its order) with the clients' keys, read once per run.
  void FilialenLaden();
  // Reads the journal over [von, bis] into one structure per app, writing each day.
  bool Umsaetze(const char* operation, std::chrono::sys_days von, std::chrono::sys_days bis);
  double Waehrung_Umrechnen(std::string_view waehrung, const std::string& datum, double wert);
  void FilialFilterAdd_Lst();
  void Trace(std::string_view operation, std::string_view text);
  void Fehler(std::string_view operation, std::string_view text);

  // Picture intake helpers.
  bool ladeBilderInQueue(Queue& queue, std::string_view praefix);
  void extractProdId(const std::filesystem::path& datei, host::ProductId& key);
  bool BuchePic(const host::ProductId& produkt, const std::filesystem::path& datei);
  void extractPicNr(const std::filesystem::path& datei, TIntPair& paar);
  void getProduktID(const TIntPair& paar, host::ProductId& key);

  TORB_Mobile_App_Optionen FOptionen;

  // A run.
  std::vector<Filiale> FFilialen;
  std::map<int, size_t> FFilialIndex;
  std::set<int> FFilialFilter;  // the negative list as the journal's condition
  std::set<int> FFehlendeFilialen;
  std::set<std::pair<std::string, std::string>> FFehlendeKurse;
  std::map<std::pair<std::string, std::string>, std::optional<double>> FKurse;
  std::vector<std::unique_ptr<platform::RecordWriter>> FWriters;  // per app, index k - 1
  platform::RecordWriter* frWriter = nullptr;                     // the active one
  std::vector<std::string> FFelder;                               // the field lines of the section
  std::vector<bool> FStreng;      // per field: wider values are refused, never cut
  bool FAbschnittFehler = false;  // a section failed: nothing goes out
  std::string FHeimWaehrung;

  // The picture intake.
  std::unique_ptr<host::ArticlePictureManager> FABilManiDM;
  std::unique_ptr<TORB_HerstLiefArtNr2ProdId> FHoLArtNr2ProdID;
  int FBildMaxX = 0;
  int FBildMaxY = 0;
  int FBildQuality = 0;
};

}  // namespace vela::generators
