/*
 * Builds the web-shop export settings form, fills its choice lists from the suite's code lists and
 * data readers, and copies one TWebShop settings object into the controls and back. Each list
 * filler keeps a member vector in step with its control, so that item i of the control stands for
 * entry i of the vector (FExportArten, FPreisFilialen, FFormate, FExtKundIDArten and the like).
 * DatenZuMaske and DatenVonMaske translate between stored codes and control indices through those
 * vectors. The fillers therefore have to run, as FormCreate does, before SetWebShop binds a
 * settings object. Stored values the controls cannot show, such as an unlisted coding or an
 * unknown external customer id kind, are held aside on loading and written back on saving.
 */
#include "generators/webshop/WebShopForm.h"

#include <algorithm>
#include <climits>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Text.h"

// The form: its controls, the fillers of its lists and the copies between fields and controls
// (the rules, selections and checks are in WebShopFormRegeln.cpp).
namespace vela::generators {

using framework::Guarded;

namespace {

// Also the base of the caption that Caption_Aktualisieren extends with ": " and the configuration
// name.
constexpr const char* kCaption = "Einstellungen für den Onlineshop-Export";

// The order is part of the mapping: DatenZuMaske selects index 1 for "UTF-8" and index 0 for any
// other stored coding.
const std::vector<std::string> kCodierungen = {"ISO-8859-1", "UTF-8"};

// The entries of a code list in code order; empty when the suite cannot read it.
std::vector<host::CodeListEntry> Liste(std::string_view name) {
  // The fallback of Guarded is an empty list. The callers then fall back to the names NameOder
  // supplies, so each control still gets one item per code.
  return Guarded(
      "TfrmWebShop.CodeListe",
      [&] { return host::LoadCodeList(host::Current().Data(), name).Entries(); },
      std::vector<host::CodeListEntry>{});
}

// The name of a code in a list, or the fallback when the list does not name it.
std::string NameOder(const std::vector<host::CodeListEntry>& liste, int code,
                     const std::string& fallback) {
  // The first entry with this code and a non-empty name wins. An entry with the right code but an
  // empty name is passed over, so a later entry with the same code and a name can still supply it.
  for (const host::CodeListEntry& e : liste) {
    if (e.code == code && !e.name.empty()) return e.name;
  }
  return fallback;
}

// Joins the non-empty lines with the separator; empty lines vanish. Example: {"a", "", "b"} with
// '#' gives "a#b". DatenVonMaske uses this to store the parameter lines.
std::string Verbunden(const std::vector<std::string>& zeilen, char trenner) {
  std::string out;
  for (const std::string& z : zeilen) {
    if (z.empty()) continue;
    if (!out.empty()) out += trenner;
    out += z;
  }
  return out;
}

// Splits at each separator and drops empty parts. Example: "a##b#" gives {"a", "b"}, and "" gives
// an empty vector. Allowing start == size lets the last, possibly empty, part be read before npos
// ends the loop. For "a#": "a" is taken, then start 2 yields the empty part, which is skipped.
std::vector<std::string> Zerlegt(const std::string& text, char trenner) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t at = text.find(trenner, start);
    std::string teil = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (!teil.empty()) out.push_back(std::move(teil));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

// Returns -1 when the value is absent. Callers either pass that on as a control index or clamp it
// with std::max(0, …) to the first item.
template <class T>
int IndexOf(const std::vector<T>& werte, const T& wert) {
  const auto it = std::find(werte.begin(), werte.end(), wert);
  return it == werte.end() ? -1 : static_cast<int>(it - werte.begin());
}

}  // namespace

// ---- the form ----

TfrmWebShop::TfrmWebShop(TWebShopFormQuellen quellen)
    : TForm("frmWebShop", kCaption), FQuellen(std::move(quellen)) {
  // Called here so that every list and its code vector exist before SetWebShop can call
  // DatenZuMaske.
  FormCreate();
}

void TfrmWebShop::FormCreate() {
  ApplyFormSetup(*this, Name());
  spnlHintergrund.SetGrow(true);
  pcSeiten.SetGrow(true);
  pnlButtons.SetLayout(platform::TLayout::Row);
  for (platform::TPanel* p : {&pnlGruppen, &pnlWareneingaenge, &pnlKataloge, &pnlExportFilename,
                              &pnlPicDirectory, &pnlLogoDirectory, &pnlBelegeAusgabeLokal}) {
    p->SetLayout(platform::TLayout::Row);
  }
  FilSelectFrame4Bestand.SetGrow(true);
  FilSelectFrame4Preise.SetGrow(true);
  edtParams.SetGrow(true);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  btnExportFilename.SetHint("Exportdatei wählen");
  btnPicDirectory.SetHint("Bilderverzeichnis wählen");
  btnLogoDirectory.SetHint("Logoverzeichnis wählen");
  btnBelegeAusgabeLokal.SetHint("Belegdatei wählen");
  btnFTPFileExport.SetHint("FTP-Verbindung für die Datei wählen");
  btnFTPPicExport.SetHint("FTP-Verbindung für die Bilder wählen");
  btnFTPLogoExport.SetHint("FTP-Verbindung für die Logos wählen");
  btnBelegeAusgabeFTP.SetHint("FTP-Verbindung für die Belege wählen");
  btnMailaccount.SetHint("Mail-Konto für die Nachricht wählen");
  btnExpMailAbsender.SetHint("Absender wählen");
  edtBelegeAusgabeLokal.SetHint("Datei der Belege");

  // The fillers come before the event hookups and before any binding, since DatenZuMaske indexes
  // the vectors they build.
  FilialenFuellen();
  CodeListenFuellen();
  ArtVerwSuchStrat2CLB();
  ArtVerwTypen2CLB();
  AltWGS2CLB();
  FremdEtiketten2CLB();
  SKUTypen2CLB();
  ExportFormateFill();
  // Must follow ExportFormateFill, because it copies the choices that call has just set on
  // vtBemerkungen.
  ComboBemerkungFormatListeFuellen();
  ExtKundIDExport_FillVTList();
  cmbCodierung.SetItems(kCodierungen);

  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { btnAbbrechenClick(); };
  btnConfigSave.OnClick = [this] { btnConfigSaveClick(); };
  btnConfigLoad.OnClick = [this] { btnConfigLoadClick(); };
  btnConfigDelete.OnClick = [this] { btnConfigDeleteClick(); };
  btnGruppen.OnClick = [this] { btnGruppenClick(); };
  btnKataloge.OnClick = [this] { btnKatalogeClick(); };
  cmbExportumfang.OnClick = [this] { cmbExportumfangChange(); };
  edtProzBestandExport.OnExit = [this] { edtProzBestandExportChange(); };
  chbExpBestandFilAlles.OnClick = [this] { chbExpBestandFilAllesClick(); };
  cbWareneingaenge.OnClick = [this] { cbWareneingaengeClick(); };
  // These checkboxes share one handler, run under Guarded with a single name, which switches the
  // dependent controls.
  for (platform::TCheckBox* master :
       {&cbExportPics, &cbExportDI, &cbExportBestand, &cbExportFilBest, &cbHerstInfos,
        &cbHerstBemerkung, &cbHerstMarken, &cbxMailnachFTPUpload, &cbExpExtKundenID,
        &chbImportVorExport, &cbLiefBestAlsFil}) {
    master->OnClick = [this] {
      Guarded("TfrmWebShop.cbAbhaengingkeitClick", [&] { cbAbhaengingkeit_Schalten(true); });
    };
  }
  for (platform::TRadioButton* rb : {&rbExportToDisk, &rbExportToFTP, &rbExportByMail}) {
    rb->OnClick = [this] { SwitchAusgabe(); };
  }
  for (platform::TRadioButton* rb : {&rbBelegeAusgabeLokal, &rbBelegeAusgabeFTP}) {
    rb->OnClick = [this] { SwitchBelegeAusgabe(); };
  }
  cbExportBelegData.OnClick = [this] { SwitchBelegeAusgabe(); };
  for (platform::TButton* b :
       {&btnFTPFileExport, &btnFTPPicExport, &btnFTPLogoExport, &btnBelegeAusgabeFTP}) {
    // b is captured by value, so each handler passes its own button. The button's caption is the
    // connection name that DatenZuMaske sets and DatenVonMaske reads back.
    b->OnClick = [this, b] { INETDialog_Auswaehlen(*b); };
  }
  btnMailaccount.OnClick = [this] { AbsenderAdresseAuswaehlen(btnMailaccount); };
  btnExpMailAbsender.OnClick = [this] { AbsenderAdresseAuswaehlen(btnExpMailAbsender); };
  btnPicDirectory.OnClick = [this] { Verzeichnis_Waehlen(edtPicDirectory); };
  btnLogoDirectory.OnClick = [this] { Verzeichnis_Waehlen(edtLogoDirectory); };
  btnExportFilename.OnClick = [this] { ExportFileName_Festlegen(edtExportFilename); };
  btnBelegeAusgabeLokal.OnClick = [this] { ExportFileName_Festlegen(edtBelegeAusgabeLokal); };
  // Only a click by the user sets this flag. DatenVonMaske stores the box's coding only when it is
  // set and otherwise keeps the loaded one.
  cmbCodierung.OnClick = [this] { FCodierungGewaehlt = true; };
  // Rows start with choice -1 (no format). Checking such a row selects the first format, so a
  // checked row always has a format shown.
  vtBemerkungen.OnCheck = [this](size_t row) {
    platform::TCheckRowList::Row& r = vtBemerkungen.At(row);
    if (r.checked && r.choice < 0) r.choice = 0;
  };
  // Shows the empty group and catalogue selections until a settings object is bound.
  CalcdspGruppen();
  DisplayKataloge_Aktualisieren();
}

void TfrmWebShop::FilialenFuellen() {
  Guarded("TfrmWebShop.FilialenFuellen", [&] {
    cbxPreisFil.ClearItems();
    cmbBestandZus.ClearItems();
    // Item 0 of both combos is the "Unternehmen" or "-" entry, mapped to branch 0. Example:
    // branches 1 and 7 give items {Unternehmen, 0001…, 0007…} and FPreisFilialen {0, 1, 7}.
    FPreisFilialen = {0};
    FZusFilialen = {0};
    cbxPreisFil.AddItem("Unternehmen");
    cmbBestandZus.AddItem("-");
    auto rd = host::Current().Data().Branches();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Branch& b = rd->Current();
      const std::string text = platform::FormatInt(b.branch_no, 4) + " " + b.name;
      cbxPreisFil.AddItem(text);
      cmbBestandZus.AddItem(text);
      FPreisFilialen.push_back(b.branch_no);
      FZusFilialen.push_back(b.branch_no);
    }
    rd->Close();
  });
}

// Export kinds, scopes and document origins: the codes the settings know, named by the suite's
// code lists.
void TfrmWebShop::CodeListenFuellen() {
  Guarded("TfrmWebShop.CodeListenFuellen", [&] {
    const auto arten = Liste("export_kind");
    std::vector<std::string> texte;
    // The order of the pairs from WebShopCodeLetters becomes the item order of the control and of
    // FExportArten. The fallback name is "Vollexport" for kArtVollexport and "Differenzexport" for
    // every other code.
    for (const auto& [code, buchstabe] : WebShopCodeLetters("export_kind")) {
      FExportArten.push_back(code);
      texte.push_back(
          NameOder(arten, code, code == kArtVollexport ? "Vollexport" : "Differenzexport"));
    }
    rgrpArtExport.SetItems(texte);
    const auto umfaenge = Liste("export_scope");
    texte.clear();
    for (const auto& [code, buchstabe] : WebShopCodeLetters("export_scope")) {
      FExportUmfaenge.push_back(code);
      // The fallback is built from the code's letter. Example: letter "B" gives "Exportumfang B".
      texte.push_back(NameOder(umfaenge, code, "Exportumfang " + buchstabe));
    }
    cmbExportumfang.SetItems(texte);
    // Every origin the settings can hold, so that no stored origin is lost on saving.
    const auto herkuenfte = Liste("document_origin");
    clbBelegHerkunft.ClearItems();
    for (const auto& [code, buchstabe] : WebShopCodeLetters("document_origin")) {
      FHerkuenfte.push_back(code);
      clbBelegHerkunft.AddItem(NameOder(herkuenfte, code, "Herkunft " + buchstabe));
    }
  });
}

void TfrmWebShop::ArtVerwSuchStrat2CLB() {
  Guarded("TfrmWebShop.ArtVerwSuchStrat2CLB", [&] {
    clbSuchStratVerwArt.ClearItems();
    FSuchStrategien.clear();
    for (const host::CodeListEntry& e : Liste("usage_search_strategy")) {
      // Entries without a code text are skipped, which keeps the control and FSuchStrategien
      // aligned. The display falls back to the code text when the name is empty.
      if (e.code_text.empty()) continue;
      FSuchStrategien.push_back(e.code_text);
      clbSuchStratVerwArt.AddItem(e.name.empty() ? e.code_text : e.name);
    }
  });
}

void TfrmWebShop::ArtVerwTypen2CLB() {
  Guarded("TfrmWebShop.ArtVerwTypen2CLB", [&] {
    clbTypenVerwArt.ClearItems();
    FVerwTypen.clear();
    for (const host::CodeListEntry& e : Liste("usage_type")) {
      if (e.code_text.empty()) continue;
      // These codes end up in the same settings vector, FArtVerwTypen, as the search strategies.
      // Both lists are checked against it and written back into it.
      FVerwTypen.push_back(e.code_text);
      clbTypenVerwArt.AddItem(e.name.empty() ? e.code_text : e.name);
    }
  });
}

void TfrmWebShop::AltWGS2CLB() {
  Guarded("TfrmWebShop.AltWGS2CLB", [&] {
    clbAltWGS.ClearItems();
    FAltWGS.clear();
    auto rd = host::Current().Data().GoodsGroupSystems();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::GoodsGroupSystem& s = rd->Current();
      // The default goods group system is left out. The label is "key name", or just the key when
      // there is no name.
      if (s.is_default) continue;
      FAltWGS.push_back(s.key);
      clbAltWGS.AddItem(s.name.empty() ? s.key : s.key + " " + s.name);
    }
    rd->Close();
  });
}

void TfrmWebShop::FremdEtiketten2CLB() {
  Guarded("TfrmWebShop.FremdEtiketten2CLB", [&] {
    clbFremdEtik.ClearItems();
    FFremdEtiketten.clear();
    auto rd = host::Current().Data().LabelKinds();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::LabelKind& k = rd->Current();
      // Only foreign label kinds are listed. The kind is kept as a decimal string, and
      // DatenZuMaske matches it against stored entries by parsing both sides as numbers.
      if (!k.is_foreign) continue;
      FFremdEtiketten.push_back(std::to_string(k.kind));
      clbFremdEtik.AddItem(k.name);
    }
    rd->Close();
  });
}

// SKU types 16 to 19 as "name (description)".
void TfrmWebShop::SKUTypen2CLB() {
  Guarded("TfrmWebShop.SKUTypen2CLB", [&] {
    clbSKUTypen.ClearItems();
    FSKUTypen.clear();
    const auto liste = Liste("sku_type");
    for (int typ = 16; typ <= 19; ++typ) {
      // The fallback name is "SKU1" to "SKU4" (typ - 15). A matching list entry replaces the name
      // when it has one, and the last match supplies the description. Example: type 17 with no
      // entry shows "SKU2 ()".
      std::string name = "SKU" + std::to_string(typ - 15), beschreibung;
      for (const host::CodeListEntry& e : liste) {
        if (e.code != typ) continue;
        if (!e.name.empty()) name = e.name;
        beschreibung = e.description;
      }
      FSKUTypen.push_back(typ);
      clbSKUTypen.AddItem(name + " (" + beschreibung + ")");
    }
  });
}

// The remark list: one row per remark kind, with the text formats as its choice.
void TfrmWebShop::ExportFormateFill() {
  Guarded("TfrmWebShop.ExportFormateFill", [&] {
    const auto formate = Liste("text_format");
    const char* const namen[] = {"Text", "RTF", "HTML"};
    std::vector<std::string> texte;
    FFormate.clear();
    for (const auto& [code, buchstabe] : WebShopCodeLetters("text_format")) {
      FFormate.push_back(code);
      texte.push_back(
          NameOder(formate, code, code >= 1 && code <= 3 ? namen[code - 1] : buchstabe));
    }
    vtBemerkungen.SetChoices(texte);
    vtBemerkungen.ClearRows();
    FBemerkArten.clear();
    const auto arten = Liste("remark_kind");
    for (const auto& [code, buchstabe] : WebShopCodeLetters("remark_kind")) {
      FBemerkArten.push_back(code);
      // Choice -1 marks a row with no format chosen yet. Row i stands for FBemerkArten[i].
      vtBemerkungen.AddRow(NameOder(arten, code, "Bemerkung " + buchstabe), true, -1);
    }
  });
}

void TfrmWebShop::ComboBemerkungFormatListeFuellen() {
  Guarded("TfrmWebShop.ComboBemerkungFormatListeFuellen", [&] {
    // Both combos receive the same items as the remark rows, so combo index i means FFormate[i] in
    // DatenZuMaske and DatenVonMaske alike.
    cmbExportformatHerstBem.SetItems(vtBemerkungen.Choices());
    cmbExportformatMarkeBem.SetItems(vtBemerkungen.Choices());
  });
}

void TfrmWebShop::ExtKundIDExport_FillVTList() {
  Guarded("TfrmWebShop.ExtKundIDExport_FillVTList", [&] {
    vrlExtKundID.ClearRows();
    FExtKundIDArten.clear();
    // Without a source the list stays empty. The sort puts the kinds in (Int1, Int2) order, and
    // row i of vrlExtKundID then stands for FExtKundIDArten[i].
    if (FQuellen.ExtKundIDArten) FExtKundIDArten = FQuellen.ExtKundIDArten();
    std::sort(FExtKundIDArten.begin(), FExtKundIDArten.end(),
              [](const TWebShopExtKundIDArt& a, const TWebShopExtKundIDArt& b) {
                return std::pair(a.key.Int1, a.key.Int2) < std::pair(b.key.Int1, b.key.Int2);
              });
    for (const TWebShopExtKundIDArt& a : FExtKundIDArten) vrlExtKundID.AddRow(a.name);
  });
}

// ---- binding ----

void TfrmWebShop::SetWebShop(TWebShop* value) {
  // Rebinding the same object does nothing, so values typed into the controls are not overwritten
  // by a reload. A null value clears the binding and leaves the controls untouched.
  if (value == FWebShop) return;
  FWebShop = value;
  if (FWebShop) DatenZuMaske();
}

int TfrmWebShop::ExportArt() const {
  const int i = rgrpArtExport.ItemIndex();
  // With no selection the export kind is 0.
  return i < 0 ? 0 : FExportArten[static_cast<size_t>(i)];
}

int TfrmWebShop::ExportUmfang() const {
  const int i = cmbExportumfang.ItemIndex();
  // Returns -1 for no selection. DatenVonMaske then keeps the stored scope.
  return i < 0 ? -1 : FExportUmfaenge[static_cast<size_t>(i)];
}

// A whole number as the settings reader reads it: empty or not a number is 0.
int TfrmWebShop::Zahl(const platform::TEdit& edit) const {
  // Example: " 42 " gives 42, "abc" gives 0, and "3000000000" gives 0 because it lies outside the
  // int range.
  const std::optional<int64_t> n = platform::TryParseInt(platform::Trim(edit.Text()));
  if (!n || *n < INT_MIN || *n > INT_MAX) return 0;
  return static_cast<int>(*n);
}

void TfrmWebShop::Caption_Aktualisieren() {
  // An empty configuration name leaves the bare caption.
  const std::string name = FWebShop ? FWebShop->GetCfgUsername("") : std::string();
  SetCaption(name.empty() ? std::string(kCaption) : std::string(kCaption) + ": " + name);
}

void TfrmWebShop::DatenZuMaske() {
  Guarded("TfrmWebShop.DatenZuMaske", [&] {
    // Requires a bound object. SetWebShop only calls this when FWebShop is non-null.
    const TWebShop& g = *FWebShop;
    Caption_Aktualisieren();
    // Selection and content.
    rgrpArtExport.SetItemIndex(IndexOf(FExportArten, g.FWebExportArt));
    cmbExportumfang.SetItemIndex(IndexOf(FExportUmfaenge, g.FWebExportUmfang));
    FGruppen = g.FArtikelgruppen;
    FGruppenKind = g.FArtikelgruppenKind;
    CalcdspGruppen();
    cbExportArtikelData.SetChecked(g.FExportArtikelData);
    cbExportBestand.SetChecked(g.FExportBest);
    cbExportAvis.SetChecked(g.FExportAvis);
    cbExportFilBest.SetChecked(g.FExportFilBest);
    chbExpBestandFilAlles.SetChecked(g.FExportFilBest_AlleTypen);
    cbExportDI.SetChecked(g.FExportDI);
    cbDIInclude.SetChecked(g.FDIMeInclude);
    cbDIGrInclude.SetChecked(g.FDIMeGrInclude);
    cbExportPics.SetChecked(g.FExportPics);
    cbexportPicsSimple.SetChecked(g.FExportPicsSimple);
    chbExportPicsAttributes.SetChecked(g.FExportPicsAttributes);
    cbWareneingaenge.SetChecked(g.FExportWE);
    edtWareneingaenge.SetText(std::to_string(g.FExportWEAnzTage));
    edtProzBestandExport.SetText(std::to_string(g.FProzBestandExport));
    FKataloge = g.FKataloge_Selektiert;
    DisplayKataloge_Aktualisieren();

    // Options.
    cbxPreisFil.SetItemIndex(IndexOf(FPreisFilialen, g.FPreisFiliale));
    edtMerkmalBezeich.SetText(std::to_string(g.FMerkmalBez));
    edtMerkmalFarbe.SetText(std::to_string(g.FMerkmalFarb));
    edtMindestbestand.SetText(std::to_string(g.FMindestbest));
    edtMindestbestandGroesse.SetText(std::to_string(g.FMindestbestGroesse));
    // Strategies and usage types are both looked up in the single FArtVerwTypen list.
    for (size_t i = 0; i < FSuchStrategien.size(); ++i) {
      clbSuchStratVerwArt.SetChecked(i, IndexOf(g.FArtVerwTypen, FSuchStrategien[i]) >= 0);
    }
    for (size_t i = 0; i < FVerwTypen.size(); ++i) {
      clbTypenVerwArt.SetChecked(i, IndexOf(g.FArtVerwTypen, FVerwTypen[i]) >= 0);
    }
    for (size_t i = 0; i < FAltWGS.size(); ++i) {
      clbAltWGS.SetChecked(i, IndexOf(g.FAltWGS, FAltWGS[i]) >= 0);
    }
    chbExportArtGru.SetChecked(g.FExportArtGru);
    chbExportAlternativeNummern.SetChecked(g.FExportAlternativeArtNrn);
    chbEigeneEtiketten.SetChecked(g.FExportEigeneEtiketten);
    for (size_t i = 0; i < FFremdEtiketten.size(); ++i) {
      // Compares as numbers after trimming, so a stored " 5" checks the kind "5".
      const bool an = std::any_of(g.FFremdEtiketten.begin(), g.FFremdEtiketten.end(),
                                  [&](const std::string& s) {
                                    return platform::TryParseInt(platform::Trim(s)) ==
                                           platform::TryParseInt(FFremdEtiketten[i]);
                                  });
      clbFremdEtik.SetChecked(i, an);
    }
    chbBMHaendlerArtNr.SetChecked(g.FBMHaendlerArtNr);
    chbEKExport.SetChecked(g.FEKPreiseExportieren);
    chbAltGG.SetChecked(g.FAltGG);
    // Each row is first reset, then set by every stored record of its kind, so the last such
    // record decides the format. A format not in FFormate falls back to index 0.
    for (size_t i = 0; i < vtBemerkungen.Count(); ++i) {
      platform::TCheckRowList::Row& r = vtBemerkungen.At(i);
      r.checked = false;
      r.choice = -1;
      for (const TBemerkungsRec& b : g.FBemerkExport) {
        if (b.Art != FBemerkArten[i]) continue;
        r.checked = true;
        r.choice = std::max(0, IndexOf(FFormate, static_cast<int>(b.Format)));
      }
    }

    // Parameters.
    edtParams.SetLines(Zerlegt(g.FParams, '#'));

    // Output.
    rbExportToDisk.SetChecked(g.FExpMedium == kMediumVerzeichnis);
    rbExportToFTP.SetChecked(g.FExpMedium == kMediumFTP);
    rbExportByMail.SetChecked(g.FExpMedium == kMediumMail);
    edtExportFilename.SetText(g.FExpFilename);
    edtPicDirectory.SetText(g.FExpPicDir);
    cbClearPicDirectory.SetChecked(g.FClearPicDir);
    edtLogoDirectory.SetText(g.FExpLogoDir);
    cbClearLogoDirectory.SetChecked(g.FClearLogoDir);
    edtFTPExportFileName.SetText(g.FFTPFileName);
    btnFTPFileExport.SetCaption(g.FFTPFileCnct);
    btnFTPPicExport.SetCaption(g.FFTPPicCnct);
    btnFTPLogoExport.SetCaption(g.FFTPLogoCnct);
    cbxSecureUpload.SetChecked(g.FSecureUpload);
    cbxMailnachFTPUpload.SetChecked(g.FMailNachFTPUpload);
    btnMailaccount.SetCaption(g.FMailAccount);
    edtMailAdressen.SetText(g.FMailAdressen);
    edtMailDateiName.SetText(g.FMailDateiName);
    btnExpMailAbsender.SetCaption(g.FMailAccountExport);
    // The stored coding is kept apart from the box, which shows index 0 for any coding other than
    // "UTF-8". The flag is reset so that only a new click lets the box's text replace it.
    FCodierung = g.FCodierung;
    FCodierungGewaehlt = false;
    cmbCodierung.SetItemIndex(g.FCodierung == "UTF-8" ? 1 : 0);
    chbZipArchivErstellen.SetChecked(g.FZIPArchivErstellen);
    chbZeitstempel.SetChecked(g.FZeitstempelImDateinamen);
    cbBilderULogosZuerst.SetChecked(g.FBilderULogosZuerst);

    // Stores and supplier stock.
    auto texte = [](const std::vector<int16_t>& v) {
      std::vector<std::string> out;
      for (int16_t n : v) out.push_back(std::to_string(n));
      return out;
    };
    FilSelectFrame4Bestand.Laden(texte(g.FBestFils));
    // A branch missing from the list shows item 0, "-".
    cmbBestandZus.SetItemIndex(std::max(0, IndexOf(FZusFilialen, static_cast<int>(g.FBestZusFil))));
    cbLiefVerfBestCheck.SetChecked(g.FLiefVerfBestCheck);
    edtLiefVerfBestMinus.SetText(std::to_string(g.FLiefVerfBestMinus));
    edtBestAelterAlsNichtExportieren.SetText(std::to_string(g.FExportLiefVerfxStunden));
    cbLiefBestAlsFil.SetChecked(g.FLiefBestAlsFil);
    edtLiefBestFilNr.SetText(std::to_string(g.FLiefBestFilNr));

    // Prices.
    FilSelectFrame4Preise.Laden(texte(g.FPreisFils));

    // Expert settings.
    chbXSDValidierung.SetChecked(g.FXSDValidierung);
    chbLogFileSchreiben.SetChecked(g.FLogFileSchreiben);
    chbExportArtikelvorlagen.SetChecked(g.FExportArtikelvorlagen);
    chbDifferenzenbuchungen.SetChecked(g.FDifferenzenBuchungen);
    chbImportVorExport.SetChecked(g.FImpVorExp);
    edtImpVorExpProfil.SetText(g.FImpVorExp_Profil);
    cbHerstInfos.SetChecked(g.FExportHerstInfos);
    cbHerstBemerkung.SetChecked(g.FExportHerstBem);
    cmbExportformatHerstBem.SetItemIndex(IndexOf(FFormate, g.FExportHerstBemFormat));
    cbHerstLogos.SetChecked(g.FExportHerstLogos);
    cbHerstMarken.SetChecked(g.FExportHerstMarken);
    cmbExportformatMarkeBem.SetItemIndex(IndexOf(FFormate, g.FExportHerstMarkenBemFormat));
    edtLoeschgrenze.SetText(std::to_string(g.FLoeschgrenze));

    // Documents.
    cbExportBelegData.SetChecked(g.FExportBelegData);
    // Any medium other than FTP shows as local output.
    rbBelegeAusgabeLokal.SetChecked(g.FExportBelegExpMedium != kMediumFTP);
    rbBelegeAusgabeFTP.SetChecked(g.FExportBelegExpMedium == kMediumFTP);
    edtBelegeAusgabeLokal.SetText(g.FExportBelegFilename);
    edtBelegeAusgabeFTP.SetText(g.FExportBelegFTPFileName);
    btnBelegeAusgabeFTP.SetCaption(g.FExportBelegFTPFileCnct);
    edtBelegInfosAnzTage.SetText(std::to_string(g.FExportBelegAnzTage));
    for (size_t i = 0; i < FHerkuenfte.size(); ++i) {
      clbBelegHerkunft.SetChecked(i, IndexOf(g.FExportBelegHerkuenfte, FHerkuenfte[i]) >= 0);
    }
    cbPlattformInformiertKZ.SetChecked(g.FExportBelegPlattformInfKZ);

    // Bar codes.
    chbUPCisEAN.SetChecked(g.FUPCisEAN);
    cbEAN13.SetChecked(g.FEANUPC13);
    for (size_t i = 0; i < FSKUTypen.size(); ++i) {
      clbSKUTypen.SetChecked(i, IndexOf(g.FSKUTypen, FSKUTypen[i]) >= 0);
    }

    // Customer data.
    cbExpKundenID.SetChecked(g.FExportBelegVELAKundID);
    cbExpExtKundenID.SetChecked(g.FExportBelegExtKundID);
    // Stored records whose key matches no listed kind are collected here, so that DatenVonMaske
    // can append them again unchanged.
    FExtKundIDUnbekannt.clear();
    for (size_t i = 0; i < vrlExtKundID.Count(); ++i) vrlExtKundID.At(i).checked = false;
    for (const TExtKundIDRec& r : g.FExportBelegExtKundIDArr) {
      bool gefunden = false;
      for (size_t i = 0; i < FExtKundIDArten.size(); ++i) {
        if (FExtKundIDArten[i].key == r.Key) {
          vrlExtKundID.At(i).checked = true;
          gefunden = true;
        }
      }
      if (!gefunden) FExtKundIDUnbekannt.push_back(r);
    }

    // These come after every value is set, so the switching sees the loaded state.
    SwitchAusgabe();
    SwitchBelegeAusgabe();
    cbAbhaengingkeit_Schalten(true);
    Maske_Anpassen();
  });
}

void TfrmWebShop::DatenVonMaske() {
  Guarded("TfrmWebShop.DatenVonMaske", [&] {
    // Like DatenZuMaske, this needs a bound object.
    TWebShop& g = *FWebShop;
    // Selection and content.
    g.FWebExportArt = ExportArt();
    // With no scope selected, the stored scope is kept.
    if (ExportUmfang() >= 0) g.FWebExportUmfang = ExportUmfang();
    g.FArtikelgruppen = FGruppen;
    g.FArtikelgruppenKind = FGruppenKind;
    g.FExportArtikelData = cbExportArtikelData.Checked();
    g.FExportBest = cbExportBestand.Checked();
    g.FExportAvis = cbExportAvis.Checked();
    g.FExportFilBest = cbExportFilBest.Checked();
    g.FExportFilBest_AlleTypen = chbExpBestandFilAlles.Checked();
    g.FExportDI = cbExportDI.Checked();
    g.FDIMeInclude = cbDIInclude.Checked();
    g.FDIMeGrInclude = cbDIGrInclude.Checked();
    g.FExportPics = cbExportPics.Checked();
    g.FExportPicsSimple = cbexportPicsSimple.Checked();
    g.FExportPicsAttributes = chbExportPicsAttributes.Checked();
    g.FExportWE = cbWareneingaenge.Checked();
    g.FExportWEAnzTage = Zahl(edtWareneingaenge);
    g.FProzBestandExport = Zahl(edtProzBestandExport);
    g.FKataloge_Selektiert = FKataloge;

    // Options.
    if (cbxPreisFil.ItemIndex() >= 0) {
      // The index maps through FPreisFilialen: item 0 saves branch 0, "Unternehmen".
      g.FPreisFiliale = FPreisFilialen[static_cast<size_t>(cbxPreisFil.ItemIndex())];
    }
    g.FMerkmalBez = Zahl(edtMerkmalBezeich);
    g.FMerkmalFarb = Zahl(edtMerkmalFarbe);
    g.FMindestbest = Zahl(edtMindestbestand);
    g.FMindestbestGroesse = Zahl(edtMindestbestandGroesse);
    // Checked strategies are written first and checked usage types after them, both into the same
    // vector.
    g.FArtVerwTypen.clear();
    for (size_t i = 0; i < FSuchStrategien.size(); ++i) {
      if (clbSuchStratVerwArt.Checked(i)) g.FArtVerwTypen.push_back(FSuchStrategien[i]);
    }
    for (size_t i = 0; i < FVerwTypen.size(); ++i) {
      if (clbTypenVerwArt.Checked(i)) g.FArtVerwTypen.push_back(FVerwTypen[i]);
    }
    g.FAltWGS.clear();
    for (size_t i = 0; i < FAltWGS.size(); ++i) {
      if (clbAltWGS.Checked(i)) g.FAltWGS.push_back(FAltWGS[i]);
    }
    g.FExportArtGru = chbExportArtGru.Checked();
    g.FExportAlternativeArtNrn = chbExportAlternativeNummern.Checked();
    g.FExportEigeneEtiketten = chbEigeneEtiketten.Checked();
    g.FFremdEtiketten.clear();
    for (size_t i = 0; i < FFremdEtiketten.size(); ++i) {
      if (clbFremdEtik.Checked(i)) g.FFremdEtiketten.push_back(FFremdEtiketten[i]);
    }
    g.FBMHaendlerArtNr = chbBMHaendlerArtNr.Checked();
    g.FEKPreiseExportieren = chbEKExport.Checked();
    g.FAltGG = chbAltGG.Checked();
    g.FBemerkExport.clear();
    for (size_t i = 0; i < vtBemerkungen.Count(); ++i) {
      const platform::TCheckRowList::Row& r = vtBemerkungen.At(i);
      if (!r.checked) continue;
      // A row checked without a format (choice -1) is saved with FFormate[0]. Kind and format are
      // narrowed to uint8_t.
      const int format = FFormate[static_cast<size_t>(std::max(0, r.choice))];
      g.FBemerkExport.push_back(
          {static_cast<uint8_t>(FBemerkArten[i]), static_cast<uint8_t>(format)});
    }

    // Parameters.
    g.FParams = Verbunden(edtParams.Lines(), '#');

    // Output.
    g.FExpMedium = rbExportToFTP.Checked()    ? kMediumFTP
                   : rbExportByMail.Checked() ? kMediumMail
                                              : kMediumVerzeichnis;
    g.FExpFilename = edtExportFilename.Text();
    g.FExpPicDir = edtPicDirectory.Text();
    g.FClearPicDir = cbClearPicDirectory.Checked();
    g.FExpLogoDir = edtLogoDirectory.Text();
    g.FClearLogoDir = cbClearLogoDirectory.Checked();
    g.FFTPFileName = edtFTPExportFileName.Text();
    g.FFTPFileCnct = btnFTPFileExport.Caption();
    g.FFTPPicCnct = btnFTPPicExport.Caption();
    g.FFTPLogoCnct = btnFTPLogoExport.Caption();
    g.FSecureUpload = cbxSecureUpload.Checked();
    g.FMailNachFTPUpload = cbxMailnachFTPUpload.Checked();
    g.FMailAccount = btnMailaccount.Caption();
    g.FMailAdressen = edtMailAdressen.Text();
    g.FMailDateiName = edtMailDateiName.Text();
    g.FMailAccountExport = btnExpMailAbsender.Caption();
    // A stored coding the box does not list stays as it was unless the user picked one.
    if (FCodierungGewaehlt && cmbCodierung.ItemIndex() >= 0)
      g.FCodierung = cmbCodierung.Text();
    else
      g.FCodierung = FCodierung;
    g.FZIPArchivErstellen = chbZipArchivErstellen.Checked();
    g.FZeitstempelImDateinamen = chbZeitstempel.Checked();
    g.FBilderULogosZuerst = cbBilderULogosZuerst.Checked();

    // Stores and supplier stock.
    auto zahlen = [](const std::vector<std::string>& v) {
      std::vector<int16_t> out;
      for (const std::string& s : v) {
        out.push_back(static_cast<int16_t>(platform::TryParseInt(s).value_or(0)));
      }
      return out;
    };
    g.FBestFils = zahlen(FilSelectFrame4Bestand.Ausgewaehlt());
    if (cmbBestandZus.ItemIndex() >= 0) {
      g.FBestZusFil =
          static_cast<int16_t>(FZusFilialen[static_cast<size_t>(cmbBestandZus.ItemIndex())]);
    }
    g.FLiefVerfBestCheck = cbLiefVerfBestCheck.Checked();
    g.FLiefVerfBestMinus = Zahl(edtLiefVerfBestMinus);
    g.FExportLiefVerfxStunden = Zahl(edtBestAelterAlsNichtExportieren);
    g.FLiefBestAlsFil = cbLiefBestAlsFil.Checked();
    g.FLiefBestFilNr = Zahl(edtLiefBestFilNr);

    // Prices.
    g.FPreisFils = zahlen(FilSelectFrame4Preise.Ausgewaehlt());

    // Expert settings. Bookings are what a difference export compares with: only a full export
    // may run without them.
    g.FXSDValidierung = chbXSDValidierung.Checked();
    g.FLogFileSchreiben = chbLogFileSchreiben.Checked();
    g.FExportArtikelvorlagen = chbExportArtikelvorlagen.Checked();
    // Example: a difference export saves true even with the box unchecked. Only kArtVollexport
    // saves the box as it is.
    g.FDifferenzenBuchungen =
        chbDifferenzenbuchungen.Checked() || g.FWebExportArt != kArtVollexport;
    g.FImpVorExp = chbImportVorExport.Checked();
    g.FImpVorExp_Profil = edtImpVorExpProfil.Text();
    g.FExportHerstInfos = cbHerstInfos.Checked();
    g.FExportHerstBem = cbHerstBemerkung.Checked();
    if (cmbExportformatHerstBem.ItemIndex() >= 0) {
      g.FExportHerstBemFormat = FFormate[static_cast<size_t>(cmbExportformatHerstBem.ItemIndex())];
    }
    g.FExportHerstLogos = cbHerstLogos.Checked();
    g.FExportHerstMarken = cbHerstMarken.Checked();
    if (cmbExportformatMarkeBem.ItemIndex() >= 0) {
      g.FExportHerstMarkenBemFormat =
          FFormate[static_cast<size_t>(cmbExportformatMarkeBem.ItemIndex())];
    }
    g.FLoeschgrenze = Zahl(edtLoeschgrenze);

    // Documents.
    g.FExportBelegData = cbExportBelegData.Checked();
    // Anything other than FTP is saved as the directory medium.
    g.FExportBelegExpMedium = rbBelegeAusgabeFTP.Checked() ? kMediumFTP : kMediumVerzeichnis;
    g.FExportBelegFilename = edtBelegeAusgabeLokal.Text();
    g.FExportBelegFTPFileName = edtBelegeAusgabeFTP.Text();
    g.FExportBelegFTPFileCnct = btnBelegeAusgabeFTP.Caption();
    g.FExportBelegAnzTage = Zahl(edtBelegInfosAnzTage);
    g.FExportBelegHerkuenfte.clear();
    for (size_t i = 0; i < FHerkuenfte.size(); ++i) {
      if (clbBelegHerkunft.Checked(i)) g.FExportBelegHerkuenfte.push_back(FHerkuenfte[i]);
    }
    g.FExportBelegPlattformInfKZ = cbPlattformInformiertKZ.Checked();

    // Bar codes.
    g.FUPCisEAN = chbUPCisEAN.Checked();
    g.FEANUPC13 = cbEAN13.Checked();
    g.FSKUTypen.clear();
    for (size_t i = 0; i < FSKUTypen.size(); ++i) {
      if (clbSKUTypen.Checked(i)) g.FSKUTypen.push_back(FSKUTypen[i]);
    }

    // Customer data. Entries of kinds the list does not show are kept.
    g.FExportBelegVELAKundID = cbExpKundenID.Checked();
    g.FExportBelegExtKundID = cbExpExtKundenID.Checked();
    g.FExportBelegExtKundIDArr.clear();
    // Checked kinds are saved in the list's (Int1, Int2) order. The unknown records kept by
    // DatenZuMaske are appended after them, so a load and save keeps kinds the list does not show.
    for (size_t i = 0; i < FExtKundIDArten.size(); ++i) {
      if (vrlExtKundID.At(i).checked) {
        g.FExportBelegExtKundIDArr.push_back({FExtKundIDArten[i].name, FExtKundIDArten[i].key});
      }
    }
    for (const TExtKundIDRec& r : FExtKundIDUnbekannt) g.FExportBelegExtKundIDArr.push_back(r);
  });
}

}  // namespace vela::generators
