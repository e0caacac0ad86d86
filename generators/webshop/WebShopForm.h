// TfrmWebShop: the settings form of the web-shop export, ten pages over the generator's settings
// (selection, options, parameters, output, stores, prices, expert settings, documents, bar codes,
// customer data). Setting the generator copies its fields into the controls (DatenZuMaske) and
// applies the enabling rules; OK runs the checks (TestData) and only then copies the controls back
// (DatenVonMaske) and closes. Cancel changes nothing.
//
//   TfrmWebShop f;                 // the lists from the host (TWebShopFormQuellen::AusDemHost)
//   f.SetWebShop(&generator);      // DatenZuMaske
//   f.ShowModal();
//
// The host dialogs of the form (article groups, catalogues, mail accounts) are in
// WebShopDialogs.h.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "collections/IntKeys.h"
#include "generators/terminals/TerminalDialogs.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopDialogs.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

// Every control is a member that receives its parent's address, and members are built in
// declaration order, so each parent is declared above its children; a new control must be placed
// below its parent.
class TfrmWebShop : public platform::TForm {
 public:
  // The sources are callables. The catalogue and mail-account dialogs call them only when they are
  // set, so an empty source gives those dialogs an empty list.
  explicit TfrmWebShop(TWebShopFormQuellen quellen = TWebShopFormQuellen::AusDemHost());

  // Null until SetWebShop is called; the OK and configuration handlers check for null before they
  // do anything.
  TWebShop* WebShop() const { return FWebShop; }
  void SetWebShop(TWebShop* value);

  // btnConfigLoadClick calls this again after the load dialog, so the controls show whatever the
  // generator holds afterwards.
  void DatenZuMaske();
  // Called by OK and by "Speichern unter..." only after TestData has passed, so the generator
  // never receives values that failed a check.
  void DatenVonMaske();
  // The checks of OK; false (message shown) at the first failure.
  bool TestData();
  // Runs only while cbExportArtikelData is checked. It checks the export kind, the selection, the
  // price store, the output medium and the expert options, in that order.
  bool TestData_Artikel();
  // Runs only while cbExportBelegData is checked. It checks the export kind, then either the FTP
  // name and connection or the local file.
  bool TestData_Belege();
  // Whether the form confirmed (set by OK after the checks passed).
  bool Ergebnis() const { return FErgebnis; }

  // ---- the controls ----
  platform::TPanel spnlHintergrund{this, "spnlHintergrund"};
  platform::TPageControl pcSeiten{&spnlHintergrund, "pcSeiten"};

  // Selection and content.
  platform::TTabSheet tsSelektion{&pcSeiten, "tsSelektion", "Selektion"};
  platform::TRadioGroup rgrpArtExport{&tsSelektion, "rgrpArtExport", "Art des Exports"};
  // The scope chosen here decides, through ExportUmfang, whether the group button and its count
  // are shown and whether OK demands a group.
  platform::TComboBox cmbExportumfang{&tsSelektion, "cmbExportumfang", "Exportumfang"};
  // Visible only while the scope is kUmfangArtikelgruppen (see Artikelgruppen_Elemente_Schalten).
  platform::TPanel pnlGruppen{&tsSelektion, "pnlGruppen"};
  platform::TButton btnGruppen{&pnlGruppen, "btnGruppen", "Artikelgruppen..."};
  // Shows the number of entries in FGruppen, set by CalcdspGruppen.
  platform::TLabel dspGruppen{&pnlGruppen, "dspGruppen"};
  // TestData runs the article checks only while this is checked.
  platform::TCheckBox cbExportArtikelData{&tsSelektion, "cbExportArtikelData",
                                          "Artikeldaten exportieren"};
  // Master of cbExportAvis, cbExportFilBest, chbExpBestandFilAlles and FilSelectFrame4Bestand.
  // While it is checked, OK needs at least one store chosen in FilSelectFrame4Bestand.
  platform::TCheckBox cbExportBestand{&tsSelektion, "cbExportBestand", "Bestand exportieren"};
  platform::TCheckBox cbExportAvis{&tsSelektion, "cbExportAvis", "Avisierten Bestand mitzählen"};
  // Master of cmbBestandZus, which it only enables and disables.
  platform::TCheckBox cbExportFilBest{&tsSelektion, "cbExportFilBest",
                                      "Bestand je Filiale exportieren"};
  // A click copies this box's state into cbExportFilBest and cbExportAvis, then reapplies the
  // table with unchecking.
  platform::TCheckBox chbExpBestandFilAlles{&tsSelektion, "chbExpBestandFilAlles",
                                            "Alle Bestandsarten je Filiale"};
  // Master of cbDIInclude and cbDIGrInclude. A user's uncheck also clears them.
  platform::TCheckBox cbExportDI{&tsSelektion, "cbExportDI", "Dispositionsinformationen"};
  platform::TCheckBox cbDIInclude{&tsSelektion, "cbDIInclude",
                                  "Offene Bestellmengen im Mindestbestand (Artikel)"};
  platform::TCheckBox cbDIGrInclude{&tsSelektion, "cbDIGrInclude",
                                    "Offene Bestellmengen im Mindestbestand (Größe)"};
  // Master of cbexportPicsSimple. While checked, the directory medium needs an existing picture
  // directory and the FTP medium needs a picture connection.
  platform::TCheckBox cbExportPics{&tsSelektion, "cbExportPics", "Bilder exportieren"};
  platform::TCheckBox cbexportPicsSimple{&tsSelektion, "cbexportPicsSimple", "Nur das Hauptbild"};
  platform::TCheckBox chbExportPicsAttributes{&tsSelektion, "chbExportPicsAttributes",
                                              "Bildattribute exportieren"};
  platform::TPanel pnlWareneingaenge{&tsSelektion, "pnlWareneingaenge"};
  // Unchecking it resets edtWareneingaenge to "0". While checked, OK needs a day count of at least
  // 1, read through Zahl.
  platform::TCheckBox cbWareneingaenge{&pnlWareneingaenge, "cbWareneingaenge",
                                       "Wareneingänge exportieren"};
  platform::TLabel lblWareneingaenge1{&pnlWareneingaenge, "lblWareneingaenge1", "der letzten"};
  platform::TEdit edtWareneingaenge{&pnlWareneingaenge, "edtWareneingaenge"};
  platform::TLabel lblWareneingaenge2{&pnlWareneingaenge, "lblWareneingaenge2", "Tage"};
  // Its change handler replaces any whole number above 100 with "100", e.g. "250" becomes "100".
  // It leaves negative numbers and non-numeric text as they are.
  platform::TEdit edtProzBestandExport{&tsSelektion, "edtProzBestandExport",
                                       "Anteil des exportierten Bestands (Prozent)"};
  platform::TPanel pnlKataloge{&tsSelektion, "pnlKataloge"};
  // Opens the catalogue chooser with the current FKataloge and shows the count in dspKataloge.
  platform::TButton btnKataloge{&pnlKataloge, "btnKataloge", "Kataloge..."};
  platform::TLabel dspKataloge{&pnlKataloge, "dspKataloge"};

  // Options.
  platform::TTabSheet tsOptionen{&pcSeiten, "tsOptionen", "Optionen"};
  // When articles are exported, OK needs an entry selected here (ItemIndex not negative).
  platform::TComboBox cbxPreisFil{&tsOptionen, "cbxPreisFil", "Preise der Filiale"};
  platform::TEdit edtMerkmalBezeich{&tsOptionen, "edtMerkmalBezeich",
                                    "Merkmal für die Bezeichnung (0 bis 6)"};
  platform::TEdit edtMerkmalFarbe{&tsOptionen, "edtMerkmalFarbe",
                                  "Merkmal für die Farbe (0 bis 6)"};
  platform::TEdit edtMindestbestand{&tsOptionen, "edtMindestbestand", "Mindestbestand je Artikel"};
  platform::TEdit edtMindestbestandGroesse{&tsOptionen, "edtMindestbestandGroesse",
                                           "Mindestbestand je Größe"};
  platform::TLabel lblSuchStratVerwArt{&tsOptionen, "lblSuchStratVerwArt",
                                       "Suchstrategien der Artikelverwendung:"};
  platform::TCheckListBox clbSuchStratVerwArt{&tsOptionen, "clbSuchStratVerwArt"};
  platform::TLabel lblTypenVerwArt{&tsOptionen, "lblTypenVerwArt", "Verwendungsarten:"};
  platform::TCheckListBox clbTypenVerwArt{&tsOptionen, "clbTypenVerwArt"};
  platform::TLabel lblAltWGS{&tsOptionen, "lblAltWGS", "Alternative Warengruppensysteme:"};
  platform::TCheckListBox clbAltWGS{&tsOptionen, "clbAltWGS"};
  platform::TCheckBox chbExportArtGru{&tsOptionen, "chbExportArtGru", "Artikelgruppen exportieren"};
  platform::TCheckBox chbExportAlternativeNummern{&tsOptionen, "chbExportAlternativeNummern",
                                                  "Alternative Artikelnummern exportieren"};
  platform::TCheckBox chbEigeneEtiketten{&tsOptionen, "chbEigeneEtiketten",
                                         "Eigene Etiketten exportieren"};
  platform::TLabel lblFremdEtik{&tsOptionen, "lblFremdEtik", "Fremdetiketten:"};
  platform::TCheckListBox clbFremdEtik{&tsOptionen, "clbFremdEtik"};
  platform::TCheckBox chbBMHaendlerArtNr{&tsOptionen, "chbBMHaendlerArtNr",
                                         "Händler-Artikelnummer exportieren"};
  platform::TCheckBox chbEKExport{&tsOptionen, "chbEKExport", "Einkaufspreise exportieren"};
  platform::TCheckBox chbAltGG{&tsOptionen, "chbAltGG", "Alternative Größengänge"};
  platform::TLabel lblBemerkungen{&tsOptionen, "lblBemerkungen", "Bemerkungen und ihr Format:"};
  platform::TCheckRowList vtBemerkungen{&tsOptionen, "vtBemerkungen"};

  // Parameters.
  platform::TTabSheet tsParams{&pcSeiten, "tsParams", "Parameter"};
  platform::TLabel lblParams{&tsParams, "lblParams", "Parameter für den Shop (einer je Zeile):"};
  // TestData_Eigene rejects any line containing "#", and it does so whatever export is chosen.
  platform::TMemo edtParams{&tsParams, "edtParams"};

  // Output.
  platform::TTabSheet tsAusgabe{&pcSeiten, "tsAusgabe", "Ausgabe"};
  // The three medium radios drive SwitchAusgabe. Each enables only its own group of controls.
  platform::TRadioButton rbExportToDisk{&tsAusgabe, "rbExportToDisk", "In Verzeichnis speichern"};
  platform::TPanel pnlExportFilename{&tsAusgabe, "pnlExportFilename"};
  // Checked by DateiPruefen: it must not be blank, its parent folder must exist, and it must not
  // itself be a folder, after resolution through TWebShop::PfadImSuite.
  platform::TEdit edtExportFilename{&pnlExportFilename, "edtExportFilename", "Exportdatei"};
  platform::TButton btnExportFilename{&pnlExportFilename, "btnExportFilename", "..."};
  platform::TPanel pnlPicDirectory{&tsAusgabe, "pnlPicDirectory"};
  // Required, and must exist as a directory, when pictures are exported to disk.
  platform::TEdit edtPicDirectory{&pnlPicDirectory, "edtPicDirectory", "Bilderverzeichnis"};
  platform::TButton btnPicDirectory{&pnlPicDirectory, "btnPicDirectory", "..."};
  platform::TCheckBox cbClearPicDirectory{&tsAusgabe, "cbClearPicDirectory",
                                          "Bilderverzeichnis vorher leeren"};
  platform::TPanel pnlLogoDirectory{&tsAusgabe, "pnlLogoDirectory"};
  // Required, and must exist, when cbHerstLogos or cbHerstMarken is checked and the medium is the
  // directory.
  platform::TEdit edtLogoDirectory{&pnlLogoDirectory, "edtLogoDirectory", "Logoverzeichnis"};
  platform::TButton btnLogoDirectory{&pnlLogoDirectory, "btnLogoDirectory", "..."};
  platform::TCheckBox cbClearLogoDirectory{&tsAusgabe, "cbClearLogoDirectory",
                                           "Logoverzeichnis vorher leeren"};
  platform::TRadioButton rbExportToFTP{&tsAusgabe, "rbExportToFTP", "Per FTP übertragen"};
  platform::TEdit edtFTPExportFileName{&tsAusgabe, "edtFTPExportFileName", "FTP-Dateiname"};
  platform::TLabel lblFTPFileExport{&tsAusgabe, "lblFTPFileExport", "Verbindung für die Datei:"};
  // Has no fixed caption: the caption holds the connection name chosen through
  // INETDialog_Auswaehlen, and an empty caption counts as no connection.
  platform::TButton btnFTPFileExport{&tsAusgabe, "btnFTPFileExport"};
  platform::TLabel lblFTPPicExport{&tsAusgabe, "lblFTPPicExport", "Verbindung für die Bilder:"};
  // Same as btnFTPFileExport. It is required only while pictures are exported.
  platform::TButton btnFTPPicExport{&tsAusgabe, "btnFTPPicExport"};
  platform::TLabel lblFTPLogoExport{&tsAusgabe, "lblFTPLogoExport", "Verbindung für die Logos:"};
  // Same as btnFTPFileExport. It is required only while manufacturer logos or brands are exported.
  platform::TButton btnFTPLogoExport{&tsAusgabe, "btnFTPLogoExport"};
  platform::TCheckBox cbxSecureUpload{&tsAusgabe, "cbxSecureUpload", "Sichere Übertragung"};
  // btnMailaccount is enabled only while this is checked and the FTP medium is selected.
  platform::TCheckBox cbxMailnachFTPUpload{&tsAusgabe, "cbxMailnachFTPUpload",
                                           "Nach dem Upload eine Mail senden"};
  // Its caption holds the mail account chosen through AbsenderAdresseAuswaehlen.
  platform::TButton btnMailaccount{&tsAusgabe, "btnMailaccount"};
  platform::TRadioButton rbExportByMail{&tsAusgabe, "rbExportByMail", "Per Mail senden"};
  platform::TEdit edtMailAdressen{&tsAusgabe, "edtMailAdressen", "Empfänger"};
  platform::TEdit edtMailDateiName{&tsAusgabe, "edtMailDateiName", "Name des Anhangs"};
  platform::TLabel lblExpMailAbsender{&tsAusgabe, "lblExpMailAbsender", "Absender:"};
  // Its caption holds the sender account. It is enabled only for the mail medium.
  platform::TButton btnExpMailAbsender{&tsAusgabe, "btnExpMailAbsender"};
  platform::TComboBox cmbCodierung{&tsAusgabe, "cmbCodierung", "Zeichenkodierung"};
  platform::TCheckBox chbZipArchivErstellen{&tsAusgabe, "chbZipArchivErstellen",
                                            "ZIP-Archiv erstellen"};
  platform::TCheckBox chbZeitstempel{&tsAusgabe, "chbZeitstempel", "Zeitstempel im Dateinamen"};
  platform::TCheckBox cbBilderULogosZuerst{&tsAusgabe, "cbBilderULogosZuerst",
                                           "Bilder und Logos zuerst übertragen"};

  // Stores and supplier stock.
  platform::TTabSheet tsFilialen{&pcSeiten, "tsFilialen", "Filialen"};
  platform::TLabel lblBestandFilialen{&tsFilialen, "lblBestandFilialen",
                                      "Filialen, deren Bestand exportiert wird:"};
  // Part of cbExportBestand's dependents, so it is disabled together with the stock export.
  TFilSelektFrame FilSelectFrame4Bestand{&tsFilialen, "FilSelectFrame4Bestand"};
  platform::TComboBox cmbBestandZus{&tsFilialen, "cmbBestandZus",
                                    "Bestand zusammengefasst als Filiale"};
  platform::TPanel grpLiefBest{&tsFilialen, "grpLiefBest", "Lieferantenbestand"};
  platform::TCheckBox cbLiefVerfBestCheck{&grpLiefBest, "cbLiefVerfBestCheck",
                                          "Lieferantenbestand berücksichtigen"};
  platform::TEdit edtLiefVerfBestMinus{&grpLiefBest, "edtLiefVerfBestMinus",
                                       "Abzug vom Lieferantenbestand"};
  platform::TEdit edtBestAelterAlsNichtExportieren{
      &grpLiefBest, "edtBestAelterAlsNichtExportieren",
      "Lieferantenbestand älter als (Stunden) nicht exportieren"};
  // Master of edtLiefBestFilNr, which it only enables and disables.
  platform::TCheckBox cbLiefBestAlsFil{&grpLiefBest, "cbLiefBestAlsFil",
                                       "Lieferantenbestand als Filiale ausgeben"};
  platform::TEdit edtLiefBestFilNr{&grpLiefBest, "edtLiefBestFilNr", "Filialnummer"};

  // Prices.
  platform::TTabSheet tsPreise{&pcSeiten, "tsPreise", "Preise"};
  platform::TLabel lblPreiseFilialen{&tsPreise, "lblPreiseFilialen",
                                     "Filialen, deren Preise exportiert werden:"};
  TFilSelektFrame FilSelectFrame4Preise{&tsPreise, "FilSelectFrame4Preise"};

  // Expert settings.
  platform::TTabSheet tsExperteneinst{&pcSeiten, "tsExperteneinst", "Experteneinstellungen"};
  // When checked, the article checks require webexport.xsd in the host's STAHILF folder, whatever
  // the medium.
  platform::TCheckBox chbXSDValidierung{&tsExperteneinst, "chbXSDValidierung",
                                        "Gegen das XML-Schema prüfen"};
  platform::TCheckBox chbLogFileSchreiben{&tsExperteneinst, "chbLogFileSchreiben",
                                          "Protokoll schreiben"};
  platform::TCheckBox chbExportArtikelvorlagen{&tsExperteneinst, "chbExportArtikelvorlagen",
                                               "Artikelvorlagen exportieren"};
  platform::TCheckBox chbDifferenzenbuchungen{&tsExperteneinst, "chbDifferenzenbuchungen",
                                              "Exportierte Artikel buchen"};
  // Enables lblImpVorExpProfil and edtImpVorExpProfil but never clears them. While checked, the
  // profile must not be blank.
  platform::TCheckBox chbImportVorExport{&tsExperteneinst, "chbImportVorExport",
                                         "Vor dem Export importieren"};
  platform::TLabel lblImpVorExpProfil{&tsExperteneinst, "lblImpVorExpProfil", "Import-Profil:"};
  platform::TEdit edtImpVorExpProfil{&tsExperteneinst, "edtImpVorExpProfil"};
  // Master of cbHerstBemerkung, cbHerstLogos and cbHerstMarken. A user's uncheck clears all three,
  // which in turn disables both format combos.
  platform::TCheckBox cbHerstInfos{&tsExperteneinst, "cbHerstInfos",
                                   "Herstellerinformationen exportieren"};
  // While checked, cmbExportformatHerstBem must have a selection.
  platform::TCheckBox cbHerstBemerkung{&tsExperteneinst, "cbHerstBemerkung",
                                       "Hersteller-Bemerkung"};
  platform::TLabel lblExportformatHerstBem{&tsExperteneinst, "lblExportformatHerstBem",
                                           "Format der Hersteller-Bemerkung:"};
  platform::TComboBox cmbExportformatHerstBem{&tsExperteneinst, "cmbExportformatHerstBem"};
  // Together with cbHerstMarken, it makes a logo directory (disk) or a logo connection (FTP)
  // required.
  platform::TCheckBox cbHerstLogos{&tsExperteneinst, "cbHerstLogos", "Hersteller-Logos"};
  // Needs a format in cmbExportformatMarkeBem, and also counts as a logo export for the directory
  // and connection checks.
  platform::TCheckBox cbHerstMarken{&tsExperteneinst, "cbHerstMarken", "Marken"};
  platform::TLabel lblExportformatMarkeBem{&tsExperteneinst, "lblExportformatMarkeBem",
                                           "Format der Marken-Bemerkung:"};
  platform::TComboBox cmbExportformatMarkeBem{&tsExperteneinst, "cmbExportformatMarkeBem"};
  platform::TLabel lblLoeschgrenze{
      &tsExperteneinst, "lblLoeschgrenze",
      "Löschgrenze in Prozent: ein Differenzexport, der mehr als diesen Anteil der gebuchten "
      "Artikel im Shop löschen würde, hält an (0 schaltet den Schutz ab)"};
  // TestData_Eigene accepts only a whole number from 0 to 100 after trimming: " 25 " passes, while
  // "101", "" and "2.5" fail.
  platform::TEdit edtLoeschgrenze{&tsExperteneinst, "edtLoeschgrenze"};

  // Documents.
  platform::TTabSheet tsBeleginfos{&pcSeiten, "tsBeleginfos", "Beleginformationen"};
  // TestData runs the document checks only while this is checked.
  platform::TCheckBox cbExportBelegData{&tsBeleginfos, "cbExportBelegData",
                                        "Belegdaten exportieren"};
  platform::TPanel grpBelegeAusgabe{&tsBeleginfos, "grpBelegeAusgabe", "Ausgabe der Belege"};
  // The local file is checked whenever the FTP radio is not checked, even if this radio is not
  // checked either.
  platform::TRadioButton rbBelegeAusgabeLokal{&grpBelegeAusgabe, "rbBelegeAusgabeLokal",
                                              "In Datei speichern"};
  platform::TPanel pnlBelegeAusgabeLokal{&grpBelegeAusgabe, "pnlBelegeAusgabeLokal"};
  platform::TEdit edtBelegeAusgabeLokal{&pnlBelegeAusgabeLokal, "edtBelegeAusgabeLokal"};
  platform::TButton btnBelegeAusgabeLokal{&pnlBelegeAusgabeLokal, "btnBelegeAusgabeLokal", "..."};
  platform::TRadioButton rbBelegeAusgabeFTP{&grpBelegeAusgabe, "rbBelegeAusgabeFTP",
                                            "Per FTP übertragen"};
  platform::TEdit edtBelegeAusgabeFTP{&grpBelegeAusgabe, "edtBelegeAusgabeFTP", "FTP-Dateiname"};
  // Its caption holds the connection name, and an empty caption fails the document checks.
  platform::TButton btnBelegeAusgabeFTP{&grpBelegeAusgabe, "btnBelegeAusgabeFTP"};
  platform::TEdit edtBelegInfosAnzTage{&tsBeleginfos, "edtBelegInfosAnzTage",
                                       "Belege der letzten Tage"};
  platform::TPanel grpBelegeHerkunft{&tsBeleginfos, "grpBelegeHerkunft", "Herkunft der Belege"};
  platform::TCheckListBox clbBelegHerkunft{&grpBelegeHerkunft, "clbBelegHerkunft"};
  platform::TCheckBox cbPlattformInformiertKZ{&tsBeleginfos, "cbPlattformInformiertKZ",
                                              "Kennzeichen \"Plattform informiert\" exportieren"};

  // Bar codes.
  platform::TTabSheet tsBarcodes{&pcSeiten, "tsBarcodes", "Barcodes"};
  platform::TCheckBox chbUPCisEAN{&tsBarcodes, "chbUPCisEAN", "UPC als EAN behandeln"};
  platform::TCheckBox cbEAN13{&tsBarcodes, "cbEAN13", "Codes auf 13 Stellen auffüllen"};
  platform::TLabel lblSKUTypen{&tsBarcodes, "lblSKUTypen", "SKU-Typen:"};
  platform::TCheckListBox clbSKUTypen{&tsBarcodes, "clbSKUTypen"};

  // Customer data.
  platform::TTabSheet tsKundendaten{&pcSeiten, "tsKundendaten", "Kundendaten"};
  platform::TCheckBox cbExpKundenID{&tsKundendaten, "cbExpKundenID", "Kundennummer exportieren"};
  // Master of panExtKundID and vrlExtKundID, which it only enables and disables.
  platform::TCheckBox cbExpExtKundenID{&tsKundendaten, "cbExpExtKundenID",
                                       "Externe Kundennummern exportieren"};
  platform::TPanel panExtKundID{&tsKundendaten, "panExtKundID"};
  platform::TCheckRowList vrlExtKundID{&panExtKundID, "vrlExtKundID"};

  // The bottom panel.
  platform::TPanel pnlButtons{this, "pnlButtons"};
  // Runs TestData and DatenVonMaske before the generator's save dialog, then refreshes the
  // caption.
  platform::TButton btnConfigSave{&pnlButtons, "btnConfigSave", "Speichern unter..."};
  // After the generator's load dialog, DatenZuMaske always runs, whether or not anything was
  // loaded.
  platform::TButton btnConfigLoad{&pnlButtons, "btnConfigLoad", "Laden..."};
  // Only calls the generator's delete dialog. The controls are not refreshed.
  platform::TButton btnConfigDelete{&pnlButtons, "btnConfigDelete", "Löschen..."};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  // Only sets mrCancel. Neither the generator nor Ergebnis is touched.
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

  // ---- handlers and rules (public so that the form can be driven as the user would) ----
  void btnOkClick();
  void btnAbbrechenClick();
  void btnConfigSaveClick();
  void btnConfigLoadClick();
  void btnConfigDeleteClick();
  void btnGruppenClick();
  void btnKatalogeClick();
  void cmbExportumfangChange();
  void edtProzBestandExportChange();
  void chbExpBestandFilAllesClick();
  void cbWareneingaengeClick();
  // Enables the controls of the chosen medium. If no medium radio is checked, all three groups end
  // up disabled.
  void SwitchAusgabe();
  // The FTP radio alone decides: while it is unchecked, the local file controls stay enabled.
  void SwitchBelegeAusgabe();
  // Applies the dependency table; uncheck also unchecks the dependent check boxes of an unchecked
  // master (the user's click), without it only the enabled states follow.
  void cbAbhaengingkeit_Schalten(bool uncheck);
  // The stock part of the dependency table. It is also called from within
  // cbAbhaengingkeit_Schalten.
  void Bestandskomponenten_Schalten(bool uncheck);
  // Only follows the enabled state and never unchecks anything.
  void ImpVorExp_Enabled_schalten();
  // At present this only shows or hides the group selection.
  void Maske_Anpassen();
  void Artikelgruppen_Elemente_Schalten();
  void CalcdspGruppen();
  void DisplayKataloge_Aktualisieren();
  void Caption_Aktualisieren();
  // The connection chooser for "WEBSHPEX"; the chosen name becomes the button's caption.
  void INETDialog_Auswaehlen(platform::TButton& button);
  // The mail-account chooser; the chosen name becomes the button's caption.
  void AbsenderAdresseAuswaehlen(platform::TButton& button);
  // Starts at the host's home folder when the edit is blank, otherwise at the edit's path resolved
  // through TWebShop::PfadImSuite. The edit is changed only if the dialog confirms.
  void Verzeichnis_Waehlen(platform::TEdit& edit);
  // Proposes webexport.xml in the home folder when the edit is blank, filters for XML and appends
  // "xml" when no extension is given.
  void ExportFileName_Festlegen(platform::TEdit& edit);

  // ---- the fillers of FormCreate ----
  void ArtVerwSuchStrat2CLB();
  void ArtVerwTypen2CLB();
  void AltWGS2CLB();
  void FremdEtiketten2CLB();
  void SKUTypen2CLB();
  void ExportFormateFill();
  void ComboBemerkungFormatListeFuellen();
  void ExtKundIDExport_FillVTList();

  // The form's copies of the selections its dialogs edit.
  const std::vector<std::string>& Gruppen() const { return FGruppen; }
  // These change as soon as a selection dialog confirms, independently of OK.
  int GruppenKind() const { return FGruppenKind; }
  const std::vector<TIntPair>& Kataloge() const { return FKataloge; }

 private:
  void FormCreate();
  void FilialenFuellen();
  void CodeListenFuellen();
  // Shows a check's message: numbered ones from the catalogue ("WEBSHPEX"), texts under
  // "STANDARD" 994.
  void Meldung(int nummer);
  void Meldung(const std::string& text);
  // Runs on every OK and save, even when neither article nor document data is exported.
  bool TestData_Eigene();
  // Shows the matching catalogue message and returns false at the first failing condition.
  bool DateiPruefen(const platform::TEdit& edit);
  // A result of 0 is taken by both export checks as "no export kind chosen".
  int ExportArt() const;
  // Compared against kUmfangArtikelgruppen to show the group selection and to require groups.
  int ExportUmfang() const;
  // Used by the check on received-goods days, which rejects results below 1.
  int Zahl(const platform::TEdit& edit) const;
  // Sets every dependent's enabled state to the master's checked state. Only check-box dependents
  // are unchecked, and only when the master is unchecked, uncheck is true and nur_enabled is
  // false.
  void Abhaengigkeit(platform::TCheckBox& master, const std::vector<platform::TControl*>& deps,
                     bool nur_enabled, bool uncheck);

  // While this is null, OK keeps the form open and the configuration buttons do nothing.
  TWebShop* FWebShop = nullptr;
  TWebShopFormQuellen FQuellen;
  // Reset to false on every OK click, and set to true only after the checks have passed.
  bool FErgebnis = false;
  // Codes behind the lists, in the lists' order.
  std::vector<int> FExportArten, FExportUmfaenge, FFormate, FBemerkArten, FHerkuenfte, FSKUTypen;
  std::vector<int> FPreisFilialen, FZusFilialen;
  std::vector<std::string> FSuchStrategien, FVerwTypen, FAltWGS, FFremdEtiketten;
  std::vector<TWebShopExtKundIDArt> FExtKundIDArten;
  // Entries of the setting whose kind the list does not show: kept as they were.
  TExtKundIDArr FExtKundIDUnbekannt;
  std::string FCodierung;
  bool FCodierungGewaehlt = false;
  // Set only when the group dialog confirms. While the scope is groups, an empty list blocks OK.
  std::vector<std::string> FGruppen;
  // Handed to the group dialog and replaced by its Verknuepfung() when that dialog confirms.
  int FGruppenKind = kAuswahlAlle;
  // Replaced by the catalogue dialog's choice when it confirms; its size is shown in dspKataloge.
  std::vector<TIntPair> FKataloge;
};

}  // namespace vela::generators
