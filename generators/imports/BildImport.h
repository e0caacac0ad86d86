// TBildImport: books article pictures into the suite. The pictures come from a local folder tree
// or are first downloaded from a server folder (and its direct subfolders) into an intermediate
// folder. Each file's name (without folder and extension) names its article in one of the
// configured ways: article number, label number or product id, optionally followed by "_" or "#"
// and a booking number; a manufacturer's and/or supplier's article number; or the value of a free
// attribute. The pictures are scaled into the box of the system parameters "BILDMAXX" and
// "BILDMAXY", stored as JPEG at the quality "BILDQUAL" by the suite's picture manager, product by
// product, optionally compared with the product's pictures, and an attribute can be set on every
// article that got pictures. Downloads are archived in folder 27 "Bildimport" afterwards; local
// files can be removed.
//
//   TBildImport g;
//   g.Init("");            // the default configuration
//   g.Verarbeiten_Start(); // download and collect
//   g.Verarbeiten();       // book product by product
//   g.Verarbeiten_Ende();  // archive, clean up
//   g.Done("");
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "collections/IntKeys.h"
#include "collections/ORB_List.h"
#include "collections/ORB_ObjectDictionary.h"
#include "framework/VODOveerator.h"
#include "generators/imports/ArtVodoveTools.h"
#include "host/Tables.h"
#include "host/Transfer.h"

namespace vela::generators {

// How a file name is matched to an article.
enum TFileNameToArtikelTypen {
  ftat_null = 0,
  ftat_ArtNr_EtNr_ProduktId = 1,
  ftat_HoLArtNr = 2,
  ftat_HerstArtNr = 3,
  ftat_LiefArtNr = 4,
  ftat_Freies_Merkmal = 5,
};

// The display text of a matching way ("Frei" for the free attribute).
const char* FileNameToArtikelText(TFileNameToArtikelTypen typ);

struct TFileNameToArtikelRec {
  TFileNameToArtikelTypen Typ = ftat_ArtNr_EtNr_ProduktId;
  std::string Bezeichnung = FileNameToArtikelText(ftat_ArtNr_EtNr_ProduktId);
  std::string MerkmalID;        // the free attribute (type 5)
  std::string MerkmalDatenTyp;  // one character: the attribute's data type
  bool operator==(const TFileNameToArtikelRec&) const = default;
};

struct TArtMerkmalWerteVorrat {
  std::string WVId;  // the value id
  std::string Text;
  bool operator==(const TArtMerkmalWerteVorrat&) const = default;
};

// The attribute set on articles that got pictures (no MerkmalID: none). MerkmalDatenTyp: "1"
// yes/no, "2" one letter, "3" number, others text. The value set is the yes/no text of the first
// value for yes/no attributes, Bezeichnung when there is no value, else the first value's id.
struct TArtMerkmalHinterlegen {
  std::string MerkmalID;
  std::string MerkmalDatenTyp;
  std::string Bezeichnung;
  std::vector<TArtMerkmalWerteVorrat> WerteVorrat;  // at most one element is used
  bool operator==(const TArtMerkmalHinterlegen&) const = default;
};

// One picture file of the run.
struct TBildRecord {
  TInt32Trio ProduktId;  // all zero: no article found
  std::string SortStr;   // path relative to the processed folder
  std::filesystem::path Pfad_Name_Ext;
  std::string BuchungsNr;
  bool BildVorhanden = false;  // the booking (or the product) has a picture already
  friend auto operator<=>(const TBildRecord&, const TBildRecord&) = default;
};

class TBildImport : public framework::TVODOveerator {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TBildImport(const framework::TVODOveeratorClass& cls = Class());
  ~TBildImport() override;

  // The booking separators of picture file names.
  static constexpr std::string_view kBuchungsTrenner = "_#";
  // The marker of the newer form of "ARTMERKMAL".
  static constexpr std::string_view kTypMarke = "T_Y_P_T_Y_P1";

  // Settings.
  bool VorherLoeschen() const { return FVorherLoeschen; }
  void SetVorherLoeschen(bool v) { FVorherLoeschen = v; }
  bool Ueberschreiben() const { return FUeberschreiben; }
  void SetUeberschreiben(bool v) { FUeberschreiben = v; }
  bool NeueBilderVorne() const { return FNeueBilderVorne; }
  void SetNeueBilderVorne(bool v) { FNeueBilderVorne = v; }
  bool BilderLokal() const { return FBilderLokal; }
  void SetBilderLokal(bool v) { FBilderLokal = v; }
  const std::string& LokVerzeichnis() const { return FLokVerzeichnis; }
  void SetLokVerzeichnis(std::string v) { FLokVerzeichnis = std::move(v); }
  const std::string& FTPVerbindung() const { return FFTPVerbindung; }
  void SetFTPVerbindung(std::string v) { FFTPVerbindung = std::move(v); }
  const std::string& FTPDownloadVerz() const { return FFTPDownloadVerz; }
  void SetFTPDownloadVerz(std::string v) { FFTPDownloadVerz = std::move(v); }
  bool SecureDownload() const { return FSecureDownload; }
  void SetSecureDownload(bool v) { FSecureDownload = v; }
  bool NachImpLeerLok() const { return FNachImpLeerLok; }
  void SetNachImpLeerLok(bool v) { FNachImpLeerLok = v; }
  bool Duplikatpruefung() const { return FDuplikatpruefung; }
  void SetDuplikatpruefung(bool v) { FDuplikatpruefung = v; }
  const TFileNameToArtikelRec& FileNameToArtikel() const { return FFileNameToArtikel; }
  void SetFileNameToArtikel(TFileNameToArtikelRec v) { FFileNameToArtikel = std::move(v); }
  const TArtMerkmalHinterlegen& MerkmalAnpassung() const { return FMerkmalAnpassung; }
  void SetMerkmalAnpassung(TArtMerkmalHinterlegen v) { FMerkmalAnpassung = std::move(v); }
  // The system parameters as the run uses them (after their corrections).
  int BildMaxX() const { return FBildMaxX; }
  int BildMaxY() const { return FBildMaxY; }
  int BildQuality() const { return FBildQuality; }

  void Verarbeiten_Start() override;
  void Verarbeiten() override;
  void Verarbeiten_Ende() override;
  void SetAbort(bool value) override;

  // The settings keys in the order they are written, with their rules and defaults.
  static const framework::SettingsBinding<TBildImport>& Einstellungen();
  // The checks of a run: true, or false and the catalogue number ("VODOVE") of the first failing
  // one (1010 local folder, 1011 connection, 1012 intermediate folder).
  bool TestData(int& message) const;

  // The settings form's load, save and delete buttons (the named configurations' dialogs).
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
  void SetFTPEvents(host::TransferClient& client);
  void FTPConnect();
  void FTPConnectionFailed();
  // A failed transfer operation: "WEBSHPEX" 1008 with its text; the run goes on.
  void FTPFailure(int kind, const std::string& text);

  // Collecting (the nested routines of Verarbeiten_Start).
  void RecursionBildSuchen(const std::filesystem::path& dir, TORB_List<TBildRecord>& liste,
                           int tiefe);
  void ProduktIdsAuslesen(TORB_List<TBildRecord>& liste);
  TInt32Trio ProduktID_Ermitteln(std::string_view text);
  void Get_ArtNr_BuchNr_BildGef(TBildRecord& rec);
  void Get_HuLArtNr_BildGef(TBildRecord& rec);
  void Get_Merkmal_BildGef(TBildRecord& rec);

 private:
  using TBildListe = TORB_List<TBildRecord>;

  // The picture scaled and encoded as it is stored; false (and "Defektes Bild: " in the run's
  // log) when it cannot be loaded.
  bool LadeBild(const TBildRecord& rec, std::string& jpeg);
  void MerkmalSetzen(const TInt32Trio& produkt);
  void Archivieren();
  void LokalLeeren();
  void LogFile_Init();
  void LogZeile(const std::string& text);

  // Settings.
  bool FVorherLoeschen = false;
  bool FUeberschreiben = false;
  bool FNeueBilderVorne = false;
  bool FBilderLokal = false;
  std::string FLokVerzeichnis;
  std::string FFTPVerbindung;
  std::string FFTPDownloadVerz;
  bool FSecureDownload = false;
  bool FNachImpLeerLok = false;
  bool FDuplikatpruefung = true;
  TFileNameToArtikelRec FFileNameToArtikel;
  TArtMerkmalHinterlegen FMerkmalAnpassung;

  // A run.
  std::filesystem::path FVerarbVerzeichnis;
  std::unique_ptr<host::TransferClient> FFTP;
  bool FFTPConnect = false;
  std::unique_ptr<TORB_ObjectDictionary<TInt32Trio, TBildListe*>> FBilderDict;
  std::vector<std::filesystem::path> FSubDir;
  // The files whose picture was booked or that the product had already: what the clean-up
  // removes.
  std::set<std::filesystem::path> FErledigt;
  std::unique_ptr<host::ArticlePictureManager> FABilManiDM;
  std::unique_ptr<TORB_HerstLiefArtNr2ProdId> FHoLArtNr2ProdId;
  int FBildMaxX = 0;
  int FBildMaxY = 0;
  int FBildQuality = 0;
};

}  // namespace vela::generators
