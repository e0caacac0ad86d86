// TWebShop: the web-shop export. One run writes the article document ("webexport.xml": the head
// sections, one "item" per article, the new and deleted articles) and, when asked, the document
// export, for an online shop or the Amazon marketplace; a difference export sends only the
// articles whose text changed since the bookings of the last run (docs/webshop.md).
//
//   TWebShop g;
//   g.Init("SHOP1");           // the configuration SHOP1 (or the default), readers opened
//   g.SetBatchMode(true);
//   g.Verarbeiten_Start();     // names, clean-up, the checks of the settings
//   g.Verarbeiten();           // import program, article document, document export
//   g.Verarbeiten_Ende();      // a cancelled run's files removed
//   g.Done("SHOP1");
//
// The run is split by concern: settings (WebShopSettings.cpp), the run and its log
// (WebShopRun.cpp), names and clean-up (WebShopFiles.cpp), the document frame and the article
// pass (WebShopArticles.cpp), the difference export and bookings (WebShopDelta.cpp), the preview
// and the guard's permission (WebShopPreview.cpp), the article systems and groups
// (WebShopHierarchien.cpp), the catalogues (WebShopKataloge.cpp), producers, brands and logos
// (WebShopHersteller.cpp), the pictures (WebShopBilder.cpp), the schema check
// (WebShopValidierung.cpp), the archive and the FTP medium (WebShopUpload.cpp), the mail
// (WebShopMail.cpp), the document export (WebShopBelege.cpp with TdmWebshop in WebShopDM.h) and the
// settings form (WebShopForm.h, WebShopEdit.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "collections/ORB_Dictionary.h"
#include "framework/VODOveerator.h"
#include "generators/webshop/WebShopBuffer.h"
#include "generators/webshop/WebShopFolge.h"
#include "generators/webshop/WebShopSettings.h"
#include "host/Mail.h"
#include "host/Tables.h"
#include "platform/Digest.h"
#include "platform/Text.h"
#include "platform/XmlWriter.h"

namespace vela::platform {
class XsdValidator;
}
namespace vela::host {
class TransferClient;
}
namespace vela::host {
struct Document;
struct DocumentPosition;
}  // namespace vela::host

namespace vela::generators {

// What the article pass read of one article (Artikel_Bearbeiten), for the item's writers.
struct TArtikelDaten {
  host::Article Stamm;
  const host::SizeRun* Groessen = nullptr;
  std::vector<host::PriceRow> Preise;
  std::optional<host::GoodsGroup> Warengruppe;
  std::vector<host::StockRow> Bestand;
  std::vector<host::PriceHistoryRow> Historie;
  std::vector<host::SupplierAvailability> LiefVerf;
  std::vector<host::Barcode> Barcodes;
  // The item's details, each in its table's order.
  std::vector<host::AlternativeNumber> AltNummern;
  std::vector<host::ForeignNumber> Fremdnummern;
  std::vector<host::FreeAttributeValue> FreieMerkmale;
  std::vector<host::GoodsGroupAssignment> Zuordnungen;
  std::vector<host::ArticleGroupMember> Artikelgruppen;
  std::vector<host::ArticleRelation> Verwendungen;
  std::vector<host::ArticleRemark> Bemerkungen;
  std::vector<host::DeliveryDate> Liefertermine;
  std::vector<host::GtinAssignment> EigeneGTINs;
  std::vector<host::Label> Etiketten;
  std::vector<host::SkuCode> SKUs;
  std::vector<host::Asin> ASINs;
  // Per size position (1 to 100): the stock of the selected stores in the kinds the item reads,
  // and the open order quantity.
  std::array<int64_t, 101> GroessenBestand{};
  std::array<int64_t, 101> GroessenDispo{};
};

// Whether a code is one of the GTINs the suite assigned itself to the article: such a code is no
// bar code of the size for the shop.
bool IstEigeneGTIN(const TArtikelDaten& d, std::string_view code);

// An article booked before this run: its key, hash and booked number, and whether this run
// wrote it (mark and sweep: what is left unmarked is deleted at the shop).
struct TGebuchterArtikel {
  int64_t Schluessel = 0;
  std::array<char, 32> Hash{};
  std::string Nummer;
  bool Geschrieben = false;
};

// The articles booked for this generator and configuration at the start of the run, in table
// order, with a dictionary from key to place.
class TExportierteArtikel {
 public:
  void Clear();
  void Add(int64_t key, std::string_view hash, std::string number);
  // The booked article, or nullptr.
  TGebuchterArtikel* Find(int64_t key);
  // Marks the article as written in this run; false when it was not booked.
  bool Entfernen(int64_t key);
  // Whether the article is booked and not (yet) written in this run: the membership test of the
  // catalogue articles' rule.
  bool EnthaeltNochArtikel(int64_t key) const;
  int64_t AnzahlGebucht() const { return static_cast<int64_t>(items_.size()); }
  int64_t AnzahlUebrig() const { return uebrig_; }
  const std::vector<TGebuchterArtikel>& Artikel() const { return items_; }

 private:
  std::vector<TGebuchterArtikel> items_;
  TORB_Dictionary<int64_t, int32_t> index_;
  int64_t uebrig_ = 0;
};

// A new article of this run (not booked before), for "newitems".
struct TNeuerArtikel {
  int64_t Schluessel = 0;
  std::string Nummer;
};

// What the preview found: per class the count and the first numbers (every number with alle).
struct TWebShopVorschau {
  struct Klasse {
    int64_t Anzahl = 0;
    std::vector<std::string> Nummern;
  };
  Klasse Neu, Geaendert, Unveraendert, Geloescht;
  bool Alle = false;
  int64_t GebuchtAmAnfang = 0;
  int Loeschgrenze = 0;
  bool SchutzWuerdeHalten = false;  // the guard would trip
  bool ErlaubnisVorhanden = false;  // a one-time permission waits
  std::string Konfiguration;
};

class TWebShop : public framework::TVODOveerator, public TWebShopEinstellungen {
 public:
  static const framework::TVODOveeratorClass& Class();
  explicit TWebShop(const framework::TVODOveeratorClass& cls = Class());
  ~TWebShop() override;

  // The settings keys in the order they are written, with their rules and defaults.
  static const framework::SettingsBinding<TWebShopEinstellungen>& Einstellungen();

  // Settings of the run (Part of the configuration), applying the rules after reading.
  virtual void Config2Properties();
  virtual void Properties2Config();

  void Verarbeiten_Start() override;
  void Verarbeiten() override;
  void Verarbeiten_Ende() override;

  // The store's dialogs for the settings form: load, save under a name.
  void Laden_Dialog() { Config_Load_Dialog(); }
  void Speichern_Dialog() { Config_Save_Dialog(); }

  // Modes and state a caller or a test may set or read.
  bool NormalerWebShopModus() const { return FNormalerWebShopModus; }
  void SetNormalerWebShopModus(bool on) { FNormalerWebShopModus = on; }
  bool WebShopfuerAmazon() const { return FWebShopfuerAmazon; }
  void SetWebShopfuerAmazon(bool on) { FWebShopfuerAmazon = on; }
  // The log an Amazon-mode caller hands over (a silent one when it sets none).
  void SetAmazonLog(std::unique_ptr<host::RunLogFile> log) { FAmazonLog = std::move(log); }
  const std::string& NameKonfiguration() const { return FNameKonfiguration; }
  bool EsGibtDifferenzen() const { return FEsGibtDifferenzen; }
  int32_t AnzArtikel() const { return FAnzArtikel; }
  int32_t AnzArtikelVerworfenMinBest() const { return FAnzArtikelVerworfenMinBest; }
  int32_t AnzBelege() const { return FAnzBelege; }
  const std::filesystem::path& TmpFilename() const { return FTmpFilename; }
  const std::filesystem::path& TmpPicDir() const { return FTmpPicDir; }
  const std::filesystem::path& TmpLogoDir() const { return FTmpLogoDir; }
  const std::filesystem::path& ExportBelegTmpFilename() const { return FExportBelegTmpFilename; }
  const std::vector<TNeuerArtikel>& NeueArtikel() const { return FNeueArtikel; }
  TExportierteArtikel& ExportierteArtikel() { return FExportierteArtikel; }
  // The brand dictionary (brand name to the shop's brand id) that the brand section of
  // "producerdata" fills; an item's brand that is not in it is written as an unknown id.
  std::map<std::string, std::string, std::less<>>& MarkenDictionary() { return FMarkenDict; }
  // The bookings this run staged (applied once its document is saved).
  const host::ShopExportStaging& SHEXFile() const { return FSHEXFile; }
  TVRList& VRList_Artikel_Get() { return FVRList_Artikel; }
  TVRList& VRList_Belege() { return FVRList_Belege; }

  // The preview of the next difference export of a configuration ("" the default): what it
  // would send and delete, and what the guard would decide. Changes nothing. False (with the
  // reason in error) when the configuration or the suite cannot be read.
  static bool Vorschau(std::string_view config_name, bool alle, TWebShopVorschau& out,
                       std::string& error);

  // ---- names (WebShopFiles.cpp) ----
  // The name with the run's time stamp before its extension, when "ZEITSTEMPELINDATEI" is on.
  std::filesystem::path Zeitstempel2Filename_WennNoetig(const std::filesystem::path& name);
  // A name split into everything before the extension and the extension (with its dot; empty
  // when the name has none).
  static void Dateirumpf_Ermitteln(const std::filesystem::path& name, std::filesystem::path& rumpf,
                                   std::string& erweiterung);
  // The time stamp of a file name at a time: "_yyyymmdd_hhnnss".
  static std::string ZeitstempelText(platform::Clock::time_point t);
  std::string GetTmpFTPFilename() const;
  std::string GetTmpMailFilename() const;
  std::string GetExportBelegTmpFTPFilename() const;
  std::filesystem::path MakeWWSDir();
  // The run's working folder in "statemp": named by the suite's session suffix and the process.
  std::filesystem::path ArbeitsOrdner() const;
  // A name of the settings as a path: empty for an empty name, a relative one in the suite's
  // home.
  static std::filesystem::path PfadImSuite(std::string_view name);
  void SetExportFileAndDir();

  // ---- the buffer and the digest (WebShopDelta.cpp) ----
  void SchreibeXMLTagStart(std::string_view name) { FVRList_Artikel.SchreibeXMLTagStart(name); }
  void SchreibeXMLTagEnde(std::string_view name) { FVRList_Artikel.SchreibeXMLTagEnde(name); }
  void SchreibeXMLTagWert(std::string_view name, std::string_view value) {
    FVRList_Artikel.SchreibeXMLTagWert(name, value);
  }
  void SchreibeXMLTagStart_Beleg(std::string_view name) {
    FVRList_Belege.SchreibeXMLTagStart(name);
  }
  void SchreibeXMLTagEnde_Beleg(std::string_view name) { FVRList_Belege.SchreibeXMLTagEnde(name); }
  void SchreibeXMLTagWert_Beleg(std::string_view name, std::string_view value) {
    FVRList_Belege.SchreibeXMLTagWert(name, value);
  }
  std::string Meine_MD5_Hashfunktion(std::string_view text);
  // Moves a buffer into a document writer; an unknown record kind is reported and ends the move.
  bool Daten_Umschaufeln(const TVRList& puffer, platform::XmlWriter& writer);
  bool Artikel_Daten_Umschaufeln() { return Daten_Umschaufeln(FVRList_Artikel, FSaxWriter); }
  bool Beleg_Daten_Umschaufen() { return Daten_Umschaufeln(FVRList_Belege, FSaxWriter_Belege); }

 protected:
  void Config_Load(std::string_view config_name) override;
  void Config_Save(std::string_view config_name) override;
  void Config_Load_Dialog() override;
  void Config_Save_Dialog() override;
  void Resources_Create() override;
  void Resources_Destroy() override;
  void Resources_InitF(std::string_view user_name) override;
  void Resources_DoneF(std::string_view user_name) override;
  void FilesClear() override;

  // ---- checks and the run (WebShop.cpp, WebShopRun.cpp) ----
  void TestVerarbeitung();
  void Batchschalter_auslesen();
  void Import_Wenn_Gewuenscht();
  void LogFile_Init();
  void LogFile_Ende();
  // The run log (never null during a run; a silent one when "LOGSCHREIBEN" is off).
  host::RunLogFile& Log();
  std::string Anzeigename();

  // ---- the article document (WebShopArticles.cpp) ----
  void ErzeugeDaten_Artikel();
  void SchreibeKopf();
  void SchreibeParams();
  void SchreibeFilialen();
  void SchreibeFremdEtiketten();
  std::vector<int64_t> GetZuExportierendeArtikel();
  void Artikel_Bearbeiten(int64_t schluessel);
  // Reads the article's data; false (logged) after a reading failure.
  bool Artikel_Lesen(int64_t schluessel, TArtikelDaten& d);
  int64_t ErmittleGesBestand(const TArtikelDaten& d) const;
  int64_t ErmittleGesLiefBestand(const TArtikelDaten& d) const;
  bool Has_EAN(const TArtikelDaten& d) const;
  bool Has_SchuheDe_BildNr(const TArtikelDaten& d) const;
  // Writes one article through the article buffer and hands it to the difference check; false
  // when it failed (logged; nothing of it reached the document).
  bool SchreibeXMLArtikel(int art, const TArtikelDaten& d);
  // The item of a normal article: its children in order (WebShopItem.cpp, WebShopSizes.cpp).
  void SchreibeArtikelItem(const TArtikelDaten& d);
  void SchreibeArtikelTyp(const TArtikelDaten& d);
  void SchreibeArtikelNummer(const TArtikelDaten& d);
  void SchreibeAlternativeArtNrn(const TArtikelDaten& d);
  void SchreibeProduktID(const TArtikelDaten& d);
  void SchreibeLieferant(const TArtikelDaten& d);
  void SchreibeLiefArt(const TArtikelDaten& d);
  void SchreibeSchuheDe_BildNr(const TArtikelDaten& d);
  void SchreibeMarkenZuordnung(const TArtikelDaten& d);
  void SchreibeGrossHaendler(const TArtikelDaten& d);
  void SchreibeBestellnr(const TArtikelDaten& d);
  void SchreibeDatumse(const TArtikelDaten& d);
  void SchreibeWarengruppe(const TArtikelDaten& d);
  void SchreibeHauptgruppe(const TArtikelDaten& d);
  void SchreibeArtikelsystemZuordnungen(const TArtikelDaten& d);
  void SchreibeBezeichnung(const TArtikelDaten& d);
  void SchreibeFarbe(const TArtikelDaten& d);
  void SchreibeMerkmale(const TArtikelDaten& d);
  void SchreibeVarianten(const TArtikelDaten& d);
  void SchreibeProspekt(const TArtikelDaten& d);
  void SchreibeMWST(const TArtikelDaten& d);
  void SchreibeGG(const TArtikelDaten& d);
  void SchreibeStandard(const TArtikelDaten& d);
  void SchreibeArtikelgruppen(const TArtikelDaten& d);
  void SchreibeVART(const TArtikelDaten& d);
  void SchreibeTexte(const TArtikelDaten& d);
  // A business partner as "producer" or "supplier": "id", "name", "iln", "vatid".
  void SchreibePartner(std::string_view element, int64_t partner_no);
  void SchreibeBestand_Dispo(const TArtikelDaten& d);
  void SchreibeSKUs(const TArtikelDaten& d, int position);
  void SchreibeEtiketten(const TArtikelDaten& d, int position);
  // The supplier quantities of a size position (reduced by "LIEFBESTMINUS", stale ones left out).
  std::vector<std::pair<int64_t, int64_t>> ErmittleLiefVerf(const TArtikelDaten& d,
                                                            int position) const;
  // A quantity reduced to "PROZBESTANDEXPORT" per cent.
  int64_t Prozentual(int64_t menge) const;
  // The amount and currency of a price kind for a position and store, with the fall-back to the
  // company-wide row; 0 in the home currency when there is none.
  std::pair<double, std::string> Preis(const TArtikelDaten& d, std::string_view kind, int position,
                                       int store);
  std::string Betrag(double amount) const;
  // Whether a size position passes the minimum stock per size (logged and counted when not).
  bool GroessePasstMindestbestand(const TArtikelDaten& d, int position);

  // ---- the difference export and the bookings (WebShopDelta.cpp) ----
  void Get_Exportierte_Artikel();
  bool Artikel_Aus_SHEXFile(int art, int64_t schluessel, std::string& hash);
  bool Artikel_Differenz_Vorhanden(std::string_view text, int art, int64_t schluessel,
                                   std::string& hash);
  void Artikel_Nach_SHEXFile(std::string_view hash, int art, int64_t schluessel,
                             std::string_view nummer);
  void DiffAbgleich_VollstExport_SHEXFile_Buchen(int art, const TArtikelDaten& d);
  void Schreibe_Neue_Artikel();
  void Schreibe_Geloeschte_Artikel();
  // The guard against mass deletion; false when the run stops here.
  bool Loeschschutz_Pruefen();
  void DigestMessung_Starten();
  // Applies the staged bookings of the article document (after it was saved).
  void Buchungen_Uebernehmen();
  host::ShopExportScope Buchungsbereich();

  // ---- article systems and article groups (WebShopHierarchien.cpp) ----
  void SchreibeWarengruppenHierarchien();
  // The categories of one alternative system, nested by the levels of its pattern.
  void WGN_Auslesen_rek(const host::GoodsGroupSystem& system);
  void SchreibeArtikelgruppen();

  // ---- catalogues and catalogue articles (WebShopKataloge.cpp) ----
  void Schreibe_Kataloge();
  void Schreibe_KatalogKopf(const host::Catalogue& k);
  void Katalogartikel_Exportieren();
  // One article found by the catalogue query; false once the run is cancelled.
  bool OnItemFound(const host::CatalogueArticle& a);
  // The item of a catalogue article (kind 1).
  void SchreibeKatArtItem(const host::CatalogueArticle& a);
  void SchreibeKatArtBezeichnung(const host::CatalogueArticle& a);
  void SchreibeKatArtKatalogdaten(const host::CatalogueArticle& a);
  void SchreibeKatArtNummern(const host::CatalogueArticle& a);
  void SchreibeKatArtGroessen(const host::CatalogueArticle& a);
  void SchreibeKatArtMerkmale(const host::CatalogueArticle& a);
  int32_t AnzKatalogArtikel() const { return FAnzKatalogArtikel; }

  // ---- producers, brands and logos (WebShopHersteller.cpp) ----
  void Vorlauf_Hersteller_Ermitteln(const std::vector<int64_t>& artikel);
  // Section "producerdata"; false when a cancel ended its brand part.
  bool Vorlauf_Herstellerdaten_Ausgeben();
  // The brands with their remarks and logos; false when cancelled.
  bool Marken_Alle_Ausgeben();
  void Logos_Exportieren(std::string_view besitzer, int64_t id);
  // An address's elements ("name", "street", ...), each when not empty.
  void SchreibeAdresseKontaktDaten(const host::Address& a);
  // A remark of a producer or brand as "promotext", converted to a format ('T', 'R', 'H').
  void SchreibePromotext(std::string_view besitzer, int64_t id, int format);
  const std::vector<TIntPair>& Herstellerliste() const { return FHerstellerliste; }

  // ---- pictures (WebShopBilder.cpp) ----
  void SchreibeBilder(const TArtikelDaten& d);
  void SchreibeBilderLokal(const TArtikelDaten& d);
  void Bilderdienst_Einrichten();
  void Schreibe_Plattformen();
  void SKUs_Abschliessen();
  void XSD_Validierung();
  void Datei_Zippen();
  void ErzeugeDaten_Belege();
  void FTPUpload();
  void SendMailMitAnhang();

  // ---- hand-overs between the document's writers and its delivery ----
  // A picture the FTP medium sends after the document: a suite picture (its file, or its stored
  // bytes when it has none) or a file such as a logo, under the name the document gives it.
  struct TUploadBild {
    int64_t picture_id = 0;
    std::filesystem::path datei;
    std::string name;
  };
  // Lists a picture for the upload; a name already listed in this run is kept once (the first).
  void Bild_Vormerken(TUploadBild bild);
  const std::vector<TUploadBild>& UploadBilder() const { return FUploadBilder; }
  // Validates a written document against "webexport.xsd"; true when it is valid or the check
  // is switched off.
  bool XML_Datei_Validieren(const std::filesystem::path& datei);
  // The document export's pending bookings and flags: applied once its file reached its
  // target, discarded when the delivery failed, was skipped or the file is invalid.
  void Belegbuchungen_Uebernehmen();
  void Belegbuchungen_Verwerfen();

  // ---- validation and delivery (WebShopValidierung.cpp, WebShopUpload.cpp, WebShopMail.cpp) ----
  // One error of the schema check: kept (the first 100) and written to the error log.
  void saxReader_Error(const std::string& text);
  // The FTP medium: pictures and logos (FTPUploadPics, FTPUploadPicsLogos), the renamed working
  // file (RenameDo) and its upload (FTPDataUpload) over a named connection.
  bool FTPUploadPics();
  bool FTPUploadPicsLogos();
  bool RenameDo(const std::filesystem::path& arbeitsname, const std::string& remotename,
                std::filesystem::path& ziel);
  bool FTPDataUpload(const std::string& verbindung, const std::filesystem::path& datei,
                     const std::string& remotename);
  // Sends files over a named connection in one session; false (logged) on the first failure.
  bool FTPSitzung(const std::string& verbindung, const std::vector<TUploadBild>& dateien,
                  std::string_view aktuelle_datei);
  void MailAfterFTPUpload(bool erfolg);
  std::string GetMailText(bool erfolg);
  // The steps of one mail: the account, the state flags around the mail service's transfer, and
  // the failures (message 991, the cause in the error log). True when the mail was sent.
  bool SMTP_einrichten(const std::string& konto);
  void SMTP_Verbindung_Open();
  void SMTPConnect();
  void SMTPEMailSendFailed(const std::string& ursache);
  void SMTP_Verbindung_Close();
  bool MailSenden(const std::string& konto, const std::string& empfaenger,
                  const std::string& betreff, const std::string& text,
                  std::vector<host::MailMessage::Attachment> anhaenge);
  // The staged bookings of the article document: committed once the document (valid when it was
  // checked) reached its target, discarded otherwise ("Buchungen dieses Laufs verworfen.").
  void Artikelbuchungen_Abschliessen(bool zugestellt);

  std::unique_ptr<platform::XsdValidator> FSAXReader;
  std::vector<std::string> FXSDValidierung_Fehler;
  int64_t FXSDFehlerAnzahl = 0;
  // Whether the article document of this run passed the check (true when it was not checked).
  bool FArtikelDateiGueltig = true;
  // Whether the article document of this run was saved and its bookings wait for its delivery.
  bool FArtikelBuchungenOffen = false;
  bool FArtikelDateiGespeichert = false;
  // Whether this run's archive (FZipFileName) was written.
  bool FZipOk = false;
  // After the FTP uploads: removes the files of the FTP deliveries only (working files, renamed
  // files, archive, logos), never a directory target or the file the mail sends.
  void FTPDateienEntfernen();
  std::unique_ptr<host::TransferClient> FFTP_SFTP;
  // The name the article document got on the server (the notice mail names it).
  std::string FFTPRemoteName;
  std::optional<host::MailAccount> FSMTPKonto;
  bool FSMTPConnected = false;
  bool FSMTPAborted = false;
  std::string FSMTPFailureMsg;
  // ---- the document export (WebShopBelege.cpp) ----
  // Loads one document and writes it into the document buffer; false when it cannot be loaded
  // or, in a difference export, did not change.
  bool BelegDaten_Laden_Und_Exportieren(const TIntTrio& key);
  void Schreibe_BelegKopf(const host::Document& d);
  void Schreibe_BelegPositionen(const host::Document& d);
  void Schreibe_BelegPosition(const host::DocumentPosition& p);
  void NachfolgePositionen_Ermitteln_Ausgeben(const host::DocumentPosition& p);
  // A customer's external number of a kind (cached for the run); empty when none.
  std::string GetExtKundID4VELAKundID(int64_t kunde, const TIntPair& art);
  // Difference export: whether the document's text differs from its booking (the booking is
  // then staged with the new hash).
  bool DifferenzVorhanden(const host::Document& d);
  // What the document export keeps for one run (its data module, pending bookings and flags,
  // caches); made by ErzeugeDaten_Belege.
  struct TBelegLauf;
  struct TBelegLaufLoescher {
    void operator()(TBelegLauf* p) const;
  };
  std::unique_ptr<TBelegLauf, TBelegLaufLoescher> FBelegLauf;

  // Run state.
  bool FNormalerWebShopModus = true;
  bool FWebShopfuerAmazon = false;
  bool FPropertiesAlreadySaved = false;
  std::string FNameKonfiguration;
  int32_t FAnzArtikel = 0;
  int32_t FAnzKatalogArtikel = 0;
  int32_t FAnzBelege = 0;
  int32_t FAnzArtikelVerworfenMinBest = 0;
  std::filesystem::path FTmpFilename, FTmpPicDir, FTmpLogoDir, FExportBelegTmpFilename;
  std::filesystem::path FZipFileName;
  std::optional<platform::Clock::time_point> FZeitstempel;

  platform::XmlWriter FSaxWriter;
  platform::XmlWriter FSaxWriter_Belege;
  TVRList FVRList_Artikel;
  TVRList FVRList_Belege;
  TExportierteArtikel FExportierteArtikel;
  std::vector<TNeuerArtikel> FNeueArtikel;
  host::ShopExportStaging FSHEXFile;
  bool FEsGibtDifferenzen = false;
  bool FLoeschschutzAngehalten = false;
  std::unique_ptr<host::RunLogFile> FAmazonLog;
  // The preview: classify instead of writing and booking.
  TWebShopVorschau* FVorschau = nullptr;
  // The benchmark's hook (bench/webshop): with VELA_WEBSHOP_BENCH_TEXTS naming a file, the run
  // writes every item's text into it and reports on standard error the time spent forming the
  // texts and their digests.
  struct TDigestMessung;
  std::unique_ptr<TDigestMessung> FDigestMessung;

 private:
  // Readers of the article pass, opened in Resources_InitF.
  struct Leser;
  std::unique_ptr<Leser> FLeser;
  // The code lists the document and the log name.
  host::CodeList FExportArten, FExportUmfaenge, FArtikelarten;
  bool FCodeListenGelesen = false;
  void CodeListenLesen();
  TArtikelDaten FArtikel;
  // What the item needs of the suite beyond the article, read once per run (WebShopItem.cpp).
  struct Nachschlagen;
  std::unique_ptr<Nachschlagen> FNach;
  Nachschlagen& Nach();
  // The SKU codes this run assigned (stored and concluded at the run's end).
  std::vector<host::SkuCode> FNeueSKUs;
  std::vector<TUploadBild> FUploadBilder;
  std::set<std::string, std::less<>> FUploadBildNamen;
  std::map<std::string, std::string, std::less<>> FMarkenDict;
  // The producers of the listed articles (client, partner number), sorted, each once.
  std::vector<TIntPair> FHerstellerliste;
  // The logo folder passed the checks of this run: logos may be written (producers and brands).
  bool FLogoOrdnerBereit = false;
  // Catalogues: the heads of the selected ones by key, the catalogue article being written.
  std::map<std::pair<int, int64_t>, host::Catalogue> FKatalogKoepfe;
  const host::CatalogueArticle* FKatArtikel = nullptr;
  struct Katalog;
  std::unique_ptr<Katalog> FKatalog;
  int FArtikelTyp = 0;
  // Pictures of the current article (WebShopBilder.cpp).
  struct Bilder;
  std::unique_ptr<Bilder> FBilder;
  Bilder& BilderGoC();
  // Made at the first digest: libcrypto is loaded only by a run that hashes.
  std::optional<platform::Digest> FMd5;
  std::string FText, FHash;
};

}  // namespace vela::generators
