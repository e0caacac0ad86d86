// TMotoMDE: all master data of a handheld terminal in one file of tagged lines, "motomde.mde"
// in the suite's "MDEData" folder. Each section is appended to a temporary file beside it
// (host::SafeFile, ".motomde.mde.<hex>.tmp"); only when every section was written completely is
// the file renamed to its final name, so a terminal never picks up half a file. Lines are a
// six-character tag and fixed-width fields (Windows-1252, CR LF):
//
//   #VERS#0200                                  format version
//   #PARA#  name 8, value 40                    parameters from the system parameters
//   #FIL_#  #ARTI#  #AFMT#  #PREI#  #LIEF#  #GROE#  #EFOR#  #ETIK#  #PS56#  #SEND#  #PICS#
//
// The variants (Android, Klauser, notebook stocktaking) derive from this class and override
// ErzeugeParam, ErzeugePreise and ExportModus and the file names.
//
//   TMotoMDE g;
//   g.Init("");
//   g.Verarbeiten_Start();   // removes the old files
//   g.Verarbeiten();         // pre-check, the sections, the rename
//   g.Verarbeiten_Ende();    // removes what a cancelled run wrote
//   g.Done("");
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collections/ORB_Dictionary.h"
#include "collections/ORB_List.h"
#include "framework/VODOveerator.h"
#include "generators/terminals/ArtikelAuswahl.h"
#include "generators/terminals/ArtikelFolge.h"
#include "generators/terminals/MotoMDEZeilen.h"
#include "generators/terminals/TerminalRules.h"
#include "host/Pictures.h"
#include "host/Tables.h"
#include "host/Transfer.h"

namespace vela::generators {

// One entry of the label list: the code a terminal scans, the text that goes with it and the
// count ("#ETIK#").
struct TORB_EtikettenInfo {
  std::string Nummer;
  std::string Text;
  int32_t Anzahl = 0;
  auto operator<=>(const TORB_EtikettenInfo&) const = default;
};
// The label list. It is complete before it is written (the label section follows the article
// section's three label passes), and a large suite has millions of labels, so the entries are
// kept as their finished "#ETIK#" lines in a temporary file beside the export (a SafeFile that is
// never put in place) instead of in memory.
class TORB_EtikettenInfoListe {
 public:
  // Starts an empty list in a temporary file for the name path.
  void Anlegen(const std::filesystem::path& path);
  // Appends an entry; raises when the file cannot take it.
  void Add(const TORB_EtikettenInfo& e);
  int Count() const { return count_; }
  // Characters of the entries the code page could not hold.
  size_t Ersetzt() const { return ersetzt_; }
  // Whether an entry could not be kept: the list lacks data.
  bool Fehlerhaft() const { return datei_.Fehlerhaft() || fehler_; }
  // Hands every entry's line to f in list order until f returns false. Raises when the file
  // cannot be read (through the file service).
  void Lesen(const std::function<bool(const TMotoZeile&)>& f);
  // Empties the list and removes its file; false when closing or removing the file failed.
  // Whether the list lacked data is kept until the next start.
  bool Clear() noexcept;
  // The list's temporary file.
  const std::filesystem::path& Pfad() const { return datei_.TempPfad(); }

 private:
  TAnhaengeDatei datei_;
  int count_ = 0;
  size_t ersetzt_ = 0;
  bool fehler_ = false;
};

// What the label, price and picture sections need of an exported article.
struct TMotoArtKernDaten {
  int64_t ArtikelKey = 0;
  int32_t GGIndex = -1;  // index into the run's size-run table
  std::string ArtNu;
  auto operator<=>(const TMotoArtKernDaten&) const = default;
};

// The bar codes of some kinds for one article at a time, read when asked for.
class TArtBarCodeMani {
 public:
  explicit TArtBarCodeMani(std::vector<std::string> kinds);
  // The article's codes of the kinds, by size position and order within the size; fastest when
  // asked for the articles in ascending order.
  const std::vector<host::Barcode>& Codes(int64_t article_id);

 private:
  std::vector<std::string> kinds_;
  std::unique_ptr<host::Reader<host::Barcode>> reader_;
  TArtikelFolge<host::Barcode> zeilen_;
  std::vector<host::Barcode> codes_;
};

class TMotoMDE : public framework::TVODOveerator {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TMotoMDE(const framework::TVODOveeratorClass& cls = Class());
  ~TMotoMDE() override;

  // The settings keys in the order they are written, with their rules and defaults (the
  // variants share them).
  static const framework::SettingsBinding<TMotoMDE>& Einstellungen();

  // The mode of the variant: 0 this class, 1 Android, 2 Klauser, 3 notebook stocktaking.
  virtual int ExportModus() const { return 0; }
  // The mode's name, for the run log and its file name.
  std::string ModusName() const;

  // Settings.
  bool EANExport() const { return FEANExport; }
  void SetEANExport(bool v) { FEANExport = v; }
  bool FRETExport() const { return FFRETExport; }
  void SetFRETExport(bool v) { FFRETExport = v; }
  bool BildExport() const { return FBildExport; }
  void SetBildExport(bool v) { FBildExport = v; }
  bool NullBestand() const { return FNullBestand; }
  void SetNullBestand(bool v) { FNullBestand = v; }
  bool KVKExport() const { return FKVKExport; }
  void SetKVKExport(bool v) { FKVKExport = v; }
  bool FTPUpload() const { return FFTPUpload; }
  void SetFTPUpload(bool v) { FFTPUpload = v; }
  const std::string& FTPVerbindung() const { return FFTPVerbindung; }
  void SetFTPVerbindung(std::string v) { FFTPVerbindung = std::move(v); }
  bool FTPSecureUpload() const { return FFTPSecureUpload; }
  void SetFTPSecureUpload(bool v) { FFTPSecureUpload = v; }
  const std::string& ExportVerzeichnis() const { return FExportVerzeichnis; }
  void SetExportVerzeichnis(std::string v) { FExportVerzeichnis = std::move(v); }
  const std::vector<std::string>& WGN() const { return FWGN; }
  void SetWGN(std::vector<std::string> v) { FWGN = std::move(v); }
  const std::vector<std::string>& Fil() const { return FFil; }
  void SetFil(std::vector<std::string> v) { FFil = std::move(v); }

  const std::string& Exportfilename() const { return FExportfilename; }
  const std::string& Exportfilename_Tmp() const { return FExportfilename_Tmp; }

  void Verarbeiten_Start() override;
  void Verarbeiten() override;

  // The generator's monthly run log: "<mode>_Export-yyyymm.log" in the suite's log folder.
  void LogFile_Init();
  // Whether the delivery target is usable; reports 1008, 1010, 1011 or 1016 when not.
  bool Verarbeiten_Test();

  // Delivery of the variants (MotoMDEDelivery.cpp).
  // The transfer client for the connection "FTPVERBINDUNG"; false when the suite has none.
  bool FTP_SFTP_Init();
  // Packs the export file into the zip file in "MDEData"; false (logged) on failure.
  bool Datei_Zippen();
  // Uploads the file over the connection and deletes it and the local export files when it
  // arrived; on failure the files stay and the client's error text is in the run log.
  bool FTPUpload(const std::filesystem::path& file);
  // Copies the file into the folder under a temporary name, synced and renamed into place when
  // complete (host::CopyFile); false with the reason in fehler.
  static bool KopiereInVerzeichnis(const std::filesystem::path& file,
                                   const std::filesystem::path& folder,
                                   std::string* fehler = nullptr);
  // Deletes a delivered file; a file that stays is an error of the run (logged under operation).
  bool LoescheDatei(const std::filesystem::path& file, std::string_view operation);
  // Whether folder is the suite's "MDEData" folder itself.
  static bool IstMDEData(const std::filesystem::path& folder);

 protected:
  void Config_Load(std::string_view config_name) override;
  void Config_Save(std::string_view config_name) override;
  void Resources_Create() override;
  void Resources_Destroy() override;
  void Resources_InitF(std::string_view user_name) override;
  void Resources_DoneF(std::string_view user_name) override;
  void FilesClear() override;

  // Hooks of the variants.
  virtual void ErzeugePreise();
  virtual void ErzeugeParam();
  // Delivers the export file this run wrote (packing, upload, copy); its lines go into the
  // run's block of the run log. Nothing in this class.
  virtual void Ausliefern() {}

  // Sections.
  void ErzeugeEmptyFile();
  void ErzeugeVersion();
  void ErzeugeFil();
  void ErzeugeMit();
  void ErzeugeAA();
  void ErzeugeAFMT();
  void ErzeugeLief();
  void ErzeugeGG();
  void ErzeugeEtikFormate();
  void ErzeugePRNR();
  void ErzeugeEtiketten();
  void ErzeugeFret();
  void EtikettenSchreiben();
  void ErzeugePS56();
  void ErzeugeOffeneSendungen();
  void ErzeugeBilder();

  // Helpers of the sections.
  void DoWriteParam(std::string_view name, std::string_view value);
  void AppendWhenNotActive();
  void CloseAndCutWhenActive();
  template <class F>
  void Abschnitt(std::string_view operation, F&& body);
  // Opens the file for a section and names the section for the progress display.
  void AbschnittBeginnen(std::string_view display_name);
  // Ends the section: closes the file and reports replaced characters under the operation.
  void AbschnittBeenden(std::string_view operation);
  // Counts the line (unless zaehlen is false) and writes it; false once the run is cancelled.
  bool Schreibe(const TMotoZeile& zeile, bool zaehlen = true);
  bool BestandTest(int64_t key);
  bool WGNTest(int64_t key);
  void AlocArtsimple();
  // The text of a goods group of the default system ("" when there is none).
  std::string LeseWG(const std::string& goods_group_no);
  // The business partner's short number (0 without one).
  int64_t GepNr_Nach_KuLi_Nummer_Wandeln(int64_t partner_no);
  void ArtBarCodeManiGTIN_AufbauenWennNichtDa();
  void ArtBarCodeManiQAZ_AufbauenWennNichtDa();
  void ArtBarCodeManiFRET_AufbauenWennNichtDa();
  // Labels from the bar codes of one look-up for every exported article.
  void BarCodeEtiketten(TArtBarCodeMani& mani, bool gtin, std::string_view operation);

  // The pictures section's steps.
  void BilderCreateResources();
  void BilderInitResources();
  void BilderDoneResources();
  void BilderDestroyResources();
  bool LoadBild(int64_t article_id, host::TLeadGraphic& bild);
  bool BildVerkleinern(host::TLeadGraphic& bild);
  std::string BildToStr(const host::TLeadGraphic& bild);

  // The day of the run, for the variants' own price records.
  const std::string& Heute() const { return FHeute; }
  // The article selection with the settings of the moment.
  terminal::TArtikelAuswahl& Auswahl();

  std::filesystem::path Pfad(const std::string& name);
  // Writes a line to the run log, when there is one.
  void LogZeile(std::string_view text);
  // The size run at the index of the run's table (nullptr when the suite has none).
  const host::SizeRun* Groessenlauf(int32_t index) const;
  int32_t GroessenlaufIndex(const std::string& id);

  std::string FExportfilename = "motomde.mde";
  // The temporary name of earlier versions; FilesClear still removes a file of that name.
  std::string FExportfilename_Tmp = "motomde.tmp";
  std::string FZipFilename;    // set by the variants that pack the file
  bool FDateiErzeugt = false;  // this run put the export file in place
  std::unique_ptr<host::TransferClient> FFTPClient;

  TAnhaengeDatei FSchreiber;
  TORB_EtikettenInfoListe FEtikettenInfoListe;
  // The name the label list's temporary file is made for, while a run collects labels (beside
  // the export in "MDEData"; no file of this name itself is written).
  std::string FEtikettenFilename = "motomde.etk";
  TORB_List<TMotoArtKernDaten> FArtKernDaten;
  // Suppliers (short numbers) and size runs met in the article section, in order of first use.
  TORB_List<int64_t> FLieferanten;
  TORB_List<std::string> FGroessengaenge;

 private:
  struct Partner {
    int64_t short_no = 0;
    std::string name;
  };

  // Settings.
  bool FEANExport = true;
  bool FFRETExport = false;
  bool FBildExport = false;
  bool FNullBestand = true;
  bool FKVKExport = false;
  bool FFTPUpload = false;
  std::string FFTPVerbindung;
  bool FFTPSecureUpload = true;
  std::string FExportVerzeichnis;
  std::vector<std::string> FWGN;
  std::vector<std::string> FFil;

  // Working objects of a run.
  std::unique_ptr<host::Reader<host::Branch>> FFiliaTab;
  std::unique_ptr<host::Reader<host::Client>> FMandanten;
  std::unique_ptr<host::Reader<host::Staff>> FGPData;
  std::unique_ptr<host::Reader<host::BusinessPartner>> FGPFile;
  std::unique_ptr<host::Reader<host::GoodsGroup>> FWGFile;
  std::unique_ptr<host::Reader<host::GoodsGroupPrice>> FPS56File;
  std::unique_ptr<host::Reader<host::ArticleFormat>> FAFMTFile;
  std::unique_ptr<host::Reader<host::LabelKind>> FEtikettenArten;
  std::unique_ptr<host::Reader<host::Label>> FEtiketten;
  std::unique_ptr<host::Reader<host::Shipment>> FSendungen;
  std::unique_ptr<host::Reader<host::ShipmentLine>> FSendungsZeilen;
  std::unique_ptr<host::Reader<host::ArticlePicture>> FBilder;
  std::unique_ptr<TArtBarCodeMani> FArtBarCodeManiGTIN;
  std::unique_ptr<TArtBarCodeMani> FArtBarCodeManiQAZ;
  std::unique_ptr<TArtBarCodeMani> FArtBarCodeManiFRET;

  // The articles, their stock, size runs and prices (ArtikelAuswahl.h).
  std::unique_ptr<terminal::TArtikelAuswahl> FAuswahl;
  std::vector<bool> FGGGemerkt;  // by size-run index: listed in FGroessengaenge
  TORB_Dictionary<int64_t, Partner> FPartner;
  TORB_Dictionary<int64_t, std::string> FLieferantenNamen;  // by short number
  TORB_Dictionary<std::string, std::string> FWGTexte;
  std::string FWGSystem;
  std::string FHeute;   // "YYYY-MM-DD"
  size_t FErsetzt = 0;  // replaced characters of the current section
};

}  // namespace vela::generators
