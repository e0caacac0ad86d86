#include "generators/webshop/WebShopForm.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;
namespace fs = std::filesystem;

namespace {

constexpr const char* kProgrammKennung = "WEBSHPEX";
constexpr const char* kCaption = "Einstellungen für den Onlineshop-Export";

// The catalogue messages of the checks (group "WEBSHPEX").
constexpr int kKeineGruppe = 1000;
constexpr int kKeineBestandsfiliale = 1001;
constexpr int kKeinDateiname = 1002;
constexpr int kVerzeichnisFehlt = 1003;
constexpr int kNameIstVerzeichnis = 1004;
constexpr int kKeinBilderverzeichnis = 1005;
constexpr int kBilderverzeichnisFehlt = 1006;
constexpr int kKeinFTPDateiname = 1010;
constexpr int kKeineFTPVerbindung = 1011;
constexpr int kKeineBilderVerbindung = 1012;
constexpr int kKeinePreisfiliale = 1013;
constexpr int kWareneingangTage = 1014;

const char* const kKeineExportart = "Bitte wählen Sie die Art des Datenexports.";
const char* const kMailkontoUnvollstaendig =
    "Bei der eingestellten Verbindung müssen\r\nBenutzername und Passwort vollständig\r\n"
    "eingegeben werden.";

const std::vector<std::string> kCodierungen = {"ISO-8859-1", "UTF-8"};

// The entries of a code list in code order; empty when the suite cannot read it.
std::vector<host::CodeListEntry> Liste(std::string_view name) {
  return Guarded(
      "TfrmWebShop.CodeListe",
      [&] { return host::LoadCodeList(host::Current().Data(), name).Entries(); },
      std::vector<host::CodeListEntry>{});
}

// The name of a code in a list, or the fallback when the list does not name it.
std::string NameOder(const std::vector<host::CodeListEntry>& liste, int code,
                     const std::string& fallback) {
  for (const host::CodeListEntry& e : liste) {
    if (e.code == code && !e.name.empty()) return e.name;
  }
  return fallback;
}

std::string Verbunden(const std::vector<std::string>& zeilen, char trenner) {
  std::string out;
  for (const std::string& z : zeilen) {
    if (z.empty()) continue;
    if (!out.empty()) out += trenner;
    out += z;
  }
  return out;
}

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

template <class T>
int IndexOf(const std::vector<T>& werte, const T& wert) {
  const auto it = std::find(werte.begin(), werte.end(), wert);
  return it == werte.end() ? -1 : static_cast<int>(it - werte.begin());
}

bool Leer(const std::string& text) {
  return platform::Trim(text).empty();
}

}  // namespace

// ---- the host's sources ----

TWebShopFormQuellen TWebShopFormQuellen::AusDemHost() {
  TWebShopFormQuellen q;
  // Mail accounts, catalogues and external customer-id kinds are filled from the host once the
  // store exists.
  return q;
}

// ---- article-group selection ----

TfrmArtikelgruppenWahl::TfrmArtikelgruppenWahl(const std::vector<std::string>& gewaehlt, int kind)
    : TForm("frmArtikelgruppenWahl", "Artikelgruppen wählen") {
  pnlMain.SetGrow(true);
  clbGruppen.SetGrow(true);
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  rgrpVerknuepfung.SetItems(
      {"O: in einer der Gruppen", "A: in allen Gruppen", "N: in keiner der Gruppen"});
  rgrpVerknuepfung.SetItemIndex(kind - kAuswahlOder);
  Guarded("TfrmArtikelgruppenWahl.Create", [&] {
    auto rd = host::Current().Data().ArticleGroups();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::ArticleGroup& g = rd->Current();
      ids_.push_back(g.id);
      clbGruppen.AddItem(g.description.empty() ? g.id : g.id + " " + g.description);
      clbGruppen.SetChecked(clbGruppen.Count() - 1, IndexOf(gewaehlt, g.id) >= 0);
    }
    rd->Close();
  });
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::vector<std::string> TfrmArtikelgruppenWahl::Gewaehlt() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (clbGruppen.Checked(i)) out.push_back(ids_[i]);
  }
  return out;
}

int TfrmArtikelgruppenWahl::Verknuepfung() const {
  const int i = rgrpVerknuepfung.ItemIndex();
  return i < 0 ? kAuswahlAlle : kAuswahlOder + i;
}

// ---- catalogue selection ----

TfrmKatalogWahl::TfrmKatalogWahl(const std::vector<TWebShopKatalog>& kataloge,
                                 const std::vector<TIntPair>& gewaehlt)
    : TForm("frmKatalogWahl", "Kataloge wählen") {
  pnlMain.SetGrow(true);
  clbKataloge.SetGrow(true);
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  for (const TWebShopKatalog& k : kataloge) {
    keys_.push_back(k.key);
    clbKataloge.AddItem(k.name);
    clbKataloge.SetChecked(clbKataloge.Count() - 1, IndexOf(gewaehlt, k.key) >= 0);
  }
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::vector<TIntPair> TfrmKatalogWahl::Gewaehlt() const {
  std::vector<TIntPair> out;
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (clbKataloge.Checked(i)) out.push_back(keys_[i]);
  }
  return out;
}

// ---- mail-account chooser ----

TfrmMailkontoWahl::TfrmMailkontoWahl(std::vector<TWebShopMailkonto> konten,
                                     const std::string& vorwahl)
    : TForm("frmMailkontoWahl", "Mail-Konto wählen"), konten_(std::move(konten)) {
  pnlMain.SetGrow(true);
  lbKonten.SetGrow(true);
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  int index = konten_.empty() ? -1 : 0;
  for (size_t i = 0; i < konten_.size(); ++i) {
    lbKonten.AddItem(konten_[i].name);
    if (konten_[i].name == vorwahl) index = static_cast<int>(i);
  }
  lbKonten.SetItemIndex(index);
  btnOk.OnClick = [this] { btnOkClick(); };
  lbKonten.OnDblClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::string TfrmMailkontoWahl::Gewaehlt() const {
  const int i = lbKonten.ItemIndex();
  return i >= 0 ? konten_[static_cast<size_t>(i)].name : std::string();
}

void TfrmMailkontoWahl::btnOkClick() {
  Guarded("TfrmMailkontoWahl.btnOkClick", [&] {
    const int i = lbKonten.ItemIndex();
    if (i < 0) return;
    const TWebShopMailkonto& k = konten_[static_cast<size_t>(i)];
    // Only an account that can log in is of use for sending.
    if (Leer(k.user) || !k.secret_stored) {
      host::Current().Msgs().Show("STANDARD", 994, kMailkontoUnvollstaendig,
                                  "TfrmMailkontoWahl.btnOkClick");
      return;
    }
    SetModalResult(TModalResult::mrOk);
  });
}

// ---- the form ----

TfrmWebShop::TfrmWebShop(TWebShopFormQuellen quellen)
    : TForm("frmWebShop", kCaption), FQuellen(std::move(quellen)) {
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

  FilialenFuellen();
  CodeListenFuellen();
  ArtVerwSuchStrat2CLB();
  ArtVerwTypen2CLB();
  AltWGS2CLB();
  FremdEtiketten2CLB();
  SKUTypen2CLB();
  ExportFormateFill();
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
    b->OnClick = [this, b] { INETDialog_Auswaehlen(*b); };
  }
  btnMailaccount.OnClick = [this] { AbsenderAdresseAuswaehlen(btnMailaccount); };
  btnExpMailAbsender.OnClick = [this] { AbsenderAdresseAuswaehlen(btnExpMailAbsender); };
  btnPicDirectory.OnClick = [this] { Verzeichnis_Waehlen(edtPicDirectory); };
  btnLogoDirectory.OnClick = [this] { Verzeichnis_Waehlen(edtLogoDirectory); };
  btnExportFilename.OnClick = [this] { ExportFileName_Festlegen(edtExportFilename); };
  btnBelegeAusgabeLokal.OnClick = [this] { ExportFileName_Festlegen(edtBelegeAusgabeLokal); };
  cmbCodierung.OnClick = [this] { FCodierungGewaehlt = true; };
  vtBemerkungen.OnCheck = [this](size_t row) {
    platform::TCheckRowList::Row& r = vtBemerkungen.At(row);
    if (r.checked && r.choice < 0) r.choice = 0;
  };
  CalcdspGruppen();
  DisplayKataloge_Aktualisieren();
}

void TfrmWebShop::FilialenFuellen() {
  Guarded("TfrmWebShop.FilialenFuellen", [&] {
    cbxPreisFil.ClearItems();
    cmbBestandZus.ClearItems();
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
      vtBemerkungen.AddRow(NameOder(arten, code, "Bemerkung " + buchstabe), true, -1);
    }
  });
}

void TfrmWebShop::ComboBemerkungFormatListeFuellen() {
  Guarded("TfrmWebShop.ComboBemerkungFormatListeFuellen", [&] {
    cmbExportformatHerstBem.SetItems(vtBemerkungen.Choices());
    cmbExportformatMarkeBem.SetItems(vtBemerkungen.Choices());
  });
}

void TfrmWebShop::ExtKundIDExport_FillVTList() {
  Guarded("TfrmWebShop.ExtKundIDExport_FillVTList", [&] {
    vrlExtKundID.ClearRows();
    FExtKundIDArten.clear();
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
  if (value == FWebShop) return;
  FWebShop = value;
  if (FWebShop) DatenZuMaske();
}

int TfrmWebShop::ExportArt() const {
  const int i = rgrpArtExport.ItemIndex();
  return i < 0 ? 0 : FExportArten[static_cast<size_t>(i)];
}

int TfrmWebShop::ExportUmfang() const {
  const int i = cmbExportumfang.ItemIndex();
  return i < 0 ? -1 : FExportUmfaenge[static_cast<size_t>(i)];
}

// A whole number as the settings reader reads it: empty or not a number is 0.
int TfrmWebShop::Zahl(const platform::TEdit& edit) const {
  const std::optional<int64_t> n = platform::TryParseInt(platform::Trim(edit.Text()));
  if (!n || *n < INT_MIN || *n > INT_MAX) return 0;
  return static_cast<int>(*n);
}

void TfrmWebShop::Caption_Aktualisieren() {
  const std::string name = FWebShop ? FWebShop->GetCfgUsername("") : std::string();
  SetCaption(name.empty() ? std::string(kCaption) : std::string(kCaption) + ": " + name);
}

void TfrmWebShop::DatenZuMaske() {
  Guarded("TfrmWebShop.DatenZuMaske", [&] {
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

    SwitchAusgabe();
    SwitchBelegeAusgabe();
    cbAbhaengingkeit_Schalten(true);
    Maske_Anpassen();
  });
}

void TfrmWebShop::DatenVonMaske() {
  Guarded("TfrmWebShop.DatenVonMaske", [&] {
    TWebShop& g = *FWebShop;
    // Selection and content.
    g.FWebExportArt = ExportArt();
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
      g.FPreisFiliale = FPreisFilialen[static_cast<size_t>(cbxPreisFil.ItemIndex())];
    }
    g.FMerkmalBez = Zahl(edtMerkmalBezeich);
    g.FMerkmalFarb = Zahl(edtMerkmalFarbe);
    g.FMindestbest = Zahl(edtMindestbestand);
    g.FMindestbestGroesse = Zahl(edtMindestbestandGroesse);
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
    for (size_t i = 0; i < FExtKundIDArten.size(); ++i) {
      if (vrlExtKundID.At(i).checked) {
        g.FExportBelegExtKundIDArr.push_back({FExtKundIDArten[i].name, FExtKundIDArten[i].key});
      }
    }
    for (const TExtKundIDRec& r : FExtKundIDUnbekannt) g.FExportBelegExtKundIDArr.push_back(r);
  });
}

// ---- enabling ----

void TfrmWebShop::SwitchAusgabe() {
  Guarded("TfrmWebShop.SwitchAusgabe", [&] {
    const bool disk = rbExportToDisk.Checked();
    const bool ftp = rbExportToFTP.Checked();
    const bool mail = rbExportByMail.Checked();
    for (platform::TControl* c : std::initializer_list<platform::TControl*>{
             &edtExportFilename, &btnExportFilename, &edtPicDirectory, &btnPicDirectory,
             &cbClearPicDirectory, &edtLogoDirectory, &btnLogoDirectory, &cbClearLogoDirectory}) {
      c->SetEnabled(disk);
    }
    for (platform::TControl* c : std::initializer_list<platform::TControl*>{
             &edtFTPExportFileName, &lblFTPFileExport, &btnFTPFileExport, &lblFTPPicExport,
             &btnFTPPicExport, &lblFTPLogoExport, &btnFTPLogoExport, &cbxSecureUpload,
             &cbxMailnachFTPUpload}) {
      c->SetEnabled(ftp);
    }
    btnMailaccount.SetEnabled(ftp && cbxMailnachFTPUpload.Checked());
    for (platform::TControl* c : std::initializer_list<platform::TControl*>{
             &edtMailAdressen, &edtMailDateiName, &lblExpMailAbsender, &btnExpMailAbsender}) {
      c->SetEnabled(mail);
    }
  });
}

// The document export's medium enables its own controls, as SwitchAusgabe does for the article
// document.
void TfrmWebShop::SwitchBelegeAusgabe() {
  Guarded("TfrmWebShop.SwitchBelegeAusgabe", [&] {
    const bool ftp = rbBelegeAusgabeFTP.Checked();
    edtBelegeAusgabeLokal.SetEnabled(!ftp);
    btnBelegeAusgabeLokal.SetEnabled(!ftp);
    edtBelegeAusgabeFTP.SetEnabled(ftp);
    btnBelegeAusgabeFTP.SetEnabled(ftp);
  });
}

void TfrmWebShop::Abhaengigkeit(platform::TCheckBox& master,
                                const std::vector<platform::TControl*>& deps, bool nur_enabled,
                                bool uncheck) {
  const bool an = master.Checked();
  for (platform::TControl* d : deps) {
    d->SetEnabled(an);
    if (!an && uncheck && !nur_enabled) {
      if (auto* cb = dynamic_cast<platform::TCheckBox*>(d)) cb->SetChecked(false);
    }
  }
}

void TfrmWebShop::Bestandskomponenten_Schalten(bool uncheck) {
  Abhaengigkeit(cbExportBestand,
                {&cbExportAvis, &cbExportFilBest, &chbExpBestandFilAlles, &FilSelectFrame4Bestand},
                false, uncheck);
}

void TfrmWebShop::ImpVorExp_Enabled_schalten() {
  Abhaengigkeit(chbImportVorExport, {&lblImpVorExpProfil, &edtImpVorExpProfil}, true, false);
}

// The table of dependencies, masters before the rows of their dependents.
void TfrmWebShop::cbAbhaengingkeit_Schalten(bool uncheck) {
  Abhaengigkeit(cbExportPics, {&cbexportPicsSimple}, false, uncheck);
  Abhaengigkeit(cbExportDI, {&cbDIInclude, &cbDIGrInclude}, false, uncheck);
  Bestandskomponenten_Schalten(uncheck);
  Abhaengigkeit(cbExportFilBest, {&cmbBestandZus}, true, uncheck);
  Abhaengigkeit(cbHerstInfos, {&cbHerstBemerkung, &cbHerstLogos, &cbHerstMarken}, false, uncheck);
  Abhaengigkeit(cbHerstBemerkung, {&cmbExportformatHerstBem, &lblExportformatHerstBem}, true,
                uncheck);
  Abhaengigkeit(cbHerstMarken, {&cmbExportformatMarkeBem, &lblExportformatMarkeBem}, true, uncheck);
  // The account button also follows the medium.
  btnMailaccount.SetEnabled(cbxMailnachFTPUpload.Checked() && rbExportToFTP.Checked());
  Abhaengigkeit(cbExpExtKundenID, {&panExtKundID, &vrlExtKundID}, true, uncheck);
  ImpVorExp_Enabled_schalten();
  Abhaengigkeit(cbWareneingaenge, {&edtWareneingaenge, &lblWareneingaenge1, &lblWareneingaenge2},
                true, uncheck);
  Abhaengigkeit(cbLiefBestAlsFil, {&edtLiefBestFilNr}, true, uncheck);
}

void TfrmWebShop::cbWareneingaengeClick() {
  Guarded("TfrmWebShop.cbWareneingaengeClick", [&] {
    if (!cbWareneingaenge.Checked()) edtWareneingaenge.SetText("0");
    cbAbhaengingkeit_Schalten(true);
  });
}

void TfrmWebShop::chbExpBestandFilAllesClick() {
  Guarded("TfrmWebShop.chbExpBestandFilAllesClick", [&] {
    cbExportFilBest.SetChecked(chbExpBestandFilAlles.Checked());
    cbExportAvis.SetChecked(chbExpBestandFilAlles.Checked());
    cbAbhaengingkeit_Schalten(true);
  });
}

void TfrmWebShop::cmbExportumfangChange() {
  Guarded("TfrmWebShop.cmbExportumfangChange", [&] { Maske_Anpassen(); });
}

void TfrmWebShop::Maske_Anpassen() {
  Artikelgruppen_Elemente_Schalten();
}

void TfrmWebShop::Artikelgruppen_Elemente_Schalten() {
  const bool gruppen = ExportUmfang() == kUmfangArtikelgruppen;
  btnGruppen.SetVisible(gruppen);
  dspGruppen.SetVisible(gruppen);
}

void TfrmWebShop::edtProzBestandExportChange() {
  Guarded("TfrmWebShop.edtProzBestandExportChange", [&] {
    const std::optional<int64_t> n =
        platform::TryParseInt(platform::Trim(edtProzBestandExport.Text()));
    if (n && *n > 100) edtProzBestandExport.SetText("100");
  });
}

void TfrmWebShop::CalcdspGruppen() {
  dspGruppen.SetCaption(std::to_string(FGruppen.size()) + "selektiert");
}

void TfrmWebShop::DisplayKataloge_Aktualisieren() {
  dspKataloge.SetCaption(std::to_string(FKataloge.size()) + " selektiert");
}

// ---- selections ----

void TfrmWebShop::btnGruppenClick() {
  Guarded("TfrmWebShop.btnGruppenClick", [&] {
    TfrmArtikelgruppenWahl dlg(FGruppen, FGruppenKind);
    if (dlg.ShowModal() != TModalResult::mrOk) return;
    FGruppen = dlg.Gewaehlt();
    FGruppenKind = dlg.Verknuepfung();
    CalcdspGruppen();
  });
}

void TfrmWebShop::btnKatalogeClick() {
  Guarded("TfrmWebShop.btnKatalogeClick", [&] {
    std::vector<TWebShopKatalog> kataloge;
    if (FQuellen.Kataloge) kataloge = FQuellen.Kataloge();
    TfrmKatalogWahl dlg(kataloge, FKataloge);
    if (dlg.ShowModal() != TModalResult::mrOk) return;
    FKataloge = dlg.Gewaehlt();
    DisplayKataloge_Aktualisieren();
  });
}

void TfrmWebShop::INETDialog_Auswaehlen(platform::TButton& button) {
  Guarded("TfrmWebShop.INETDialog_Auswaehlen", [&] {
    platform::TdlgINETVerbindung dlg;
    dlg.SetProgrammKennung(kProgrammKennung);
    dlg.SetVerbindung(button.Caption());
    if (dlg.Execute()) button.SetCaption(dlg.Verbindung());
  });
}

void TfrmWebShop::AbsenderAdresseAuswaehlen(platform::TButton& button) {
  Guarded("TfrmWebShop.AbsenderAdresseAuswaehlen", [&] {
    std::vector<TWebShopMailkonto> konten;
    if (FQuellen.Mailkonten) konten = FQuellen.Mailkonten();
    TfrmMailkontoWahl dlg(std::move(konten), button.Caption());
    if (dlg.ShowModal() != TModalResult::mrOk) return;
    button.SetCaption(dlg.Gewaehlt());
  });
}

void TfrmWebShop::Verzeichnis_Waehlen(platform::TEdit& edit) {
  Guarded("TfrmWebShop.Verzeichnis_Waehlen", [&] {
    platform::TdlgVerzeichnis dlg;
    dlg.Titel = "Verzeichnis wählen";
    dlg.Start = Leer(edit.Text()) ? host::Current().Home() : TWebShop::PfadImSuite(edit.Text());
    if (dlg.Execute()) edit.SetText(dlg.Verzeichnis().string());
  });
}

void TfrmWebShop::ExportFileName_Festlegen(platform::TEdit& edit) {
  Guarded("TfrmWebShop.ExportFileName_Festlegen", [&] {
    platform::TdlgSpeichern dlg;
    dlg.Titel = "Exportdateinamen wählen...";
    dlg.Filter = "XML-Dateien (*.xml)|*.xml|Alle Dateien (*.*)|*.*";
    dlg.DefaultExt = "xml";
    dlg.Dateiname = Leer(edit.Text()) ? (host::Current().Home() / "webexport.xml").string()
                                      : TWebShop::PfadImSuite(edit.Text()).string();
    if (dlg.Execute()) edit.SetText(dlg.Dateiname);
  });
}

// ---- checks ----

void TfrmWebShop::Meldung(int nummer) {
  host::Current().Msgs().Show(kProgrammKennung, nummer, {}, "TfrmWebShop.TestData");
}

void TfrmWebShop::Meldung(const std::string& text) {
  host::Current().Msgs().Show("STANDARD", 994, text, "TfrmWebShop.TestData");
}

// The directory medium's file: a name, an existing folder, and not a folder itself.
bool TfrmWebShop::DateiPruefen(const platform::TEdit& edit) {
  if (Leer(edit.Text())) {
    Meldung(kKeinDateiname);
    return false;
  }
  std::error_code ec;
  const fs::path ziel = TWebShop::PfadImSuite(edit.Text());
  if (!fs::is_directory(ziel.parent_path(), ec)) {
    Meldung(kVerzeichnisFehlt);
    return false;
  }
  if (fs::is_directory(ziel, ec)) {
    Meldung(kNameIstVerzeichnis);
    return false;
  }
  return true;
}

bool TfrmWebShop::TestData_Artikel() {
  return Guarded(
      "TfrmWebShop.TestData_Artikel",
      [&] {
        std::error_code ec;
        if (ExportArt() == 0) {
          Meldung(kKeineExportart);
          return false;
        }
        if (ExportUmfang() == kUmfangArtikelgruppen && FGruppen.empty()) {
          Meldung(kKeineGruppe);
          return false;
        }
        if (cbExportBestand.Checked() && FilSelectFrame4Bestand.Ausgewaehlt().empty()) {
          Meldung(kKeineBestandsfiliale);
          return false;
        }
        if (cbWareneingaenge.Checked() && Zahl(edtWareneingaenge) < 1) {
          Meldung(kWareneingangTage);
          return false;
        }
        if (cbxPreisFil.ItemIndex() < 0) {
          Meldung(kKeinePreisfiliale);
          return false;
        }
        const bool logos = cbHerstLogos.Checked() || cbHerstMarken.Checked();
        if (rbExportToDisk.Checked()) {
          if (!DateiPruefen(edtExportFilename)) return false;
          if (cbExportPics.Checked()) {
            if (Leer(edtPicDirectory.Text())) {
              Meldung(kKeinBilderverzeichnis);
              return false;
            }
            if (!fs::is_directory(TWebShop::PfadImSuite(edtPicDirectory.Text()), ec)) {
              Meldung(kBilderverzeichnisFehlt);
              return false;
            }
          }
          if (logos) {
            if (Leer(edtLogoDirectory.Text())) {
              Meldung("Bitte geben Sie das Verzeichnis für die Logos an.");
              return false;
            }
            if (!fs::is_directory(TWebShop::PfadImSuite(edtLogoDirectory.Text()), ec)) {
              Meldung("Das angegebene Verzeichnis für die Logos existiert nicht.");
              return false;
            }
          }
        }
        if (chbXSDValidierung.Checked() &&
            !fs::is_regular_file(host::Current().FileSys().Folder("STAHILF") / "webexport.xsd",
                                 ec)) {
          Meldung("XML-Schema nicht in STAHILF gefunden!");
          return false;
        }
        if (cbHerstBemerkung.Checked() && cmbExportformatHerstBem.ItemIndex() < 0) {
          Meldung("Bitte selektieren Sie das Exportformat der Hersteller-Bemerkung.");
          return false;
        }
        if (cbHerstMarken.Checked() && cmbExportformatMarkeBem.ItemIndex() < 0) {
          Meldung("Bitte selektieren Sie das Exportformat der Marken-Bemerkung.");
          return false;
        }
        if (chbImportVorExport.Checked() && Leer(edtImpVorExpProfil.Text())) {
          Meldung("Bitte geben Sie das Import-Profil an!");
          return false;
        }
        if (rbExportToFTP.Checked()) {
          if (Leer(edtFTPExportFileName.Text())) {
            Meldung(kKeinFTPDateiname);
            return false;
          }
          if (btnFTPFileExport.Caption().empty()) {
            Meldung(kKeineFTPVerbindung);
            return false;
          }
          if (cbExportPics.Checked() && btnFTPPicExport.Caption().empty()) {
            Meldung(kKeineBilderVerbindung);
            return false;
          }
          if (logos && btnFTPLogoExport.Caption().empty()) {
            Meldung(
                "Bitte geben Sie eine FTP-Verbindung für den Logoexport an.\r\n(Hersteller-Logos "
                "oder Marken-Logos)");
            return false;
          }
        }
        return true;
      },
      false);
}

bool TfrmWebShop::TestData_Belege() {
  return Guarded(
      "TfrmWebShop.TestData_Belege",
      [&] {
        if (ExportArt() == 0) {
          Meldung(kKeineExportart);
          return false;
        }
        if (rbBelegeAusgabeFTP.Checked()) {
          if (Leer(edtBelegeAusgabeFTP.Text())) {
            Meldung(kKeinFTPDateiname);
            return false;
          }
          if (btnBelegeAusgabeFTP.Caption().empty()) {
            Meldung(kKeineFTPVerbindung);
            return false;
          }
          return true;
        }
        return DateiPruefen(edtBelegeAusgabeLokal);
      },
      false);
}

// Our own checks: what the settings could not store as typed.
bool TfrmWebShop::TestData_Eigene() {
  return Guarded(
      "TfrmWebShop.TestData_Eigene",
      [&] {
        for (const std::string& zeile : edtParams.Lines()) {
          if (zeile.find('#') != std::string::npos) {
            Meldung("Ein Parameter darf kein \"#\" enthalten, da \"#\" die Parameter trennt.");
            return false;
          }
        }
        const std::optional<int64_t> grenze =
            platform::TryParseInt(platform::Trim(edtLoeschgrenze.Text()));
        if (!grenze || *grenze < 0 || *grenze > 100) {
          Meldung("Die Löschgrenze muss eine ganze Zahl von 0 bis 100 sein.");
          return false;
        }
        return true;
      },
      false);
}

bool TfrmWebShop::TestData() {
  if (cbExportArtikelData.Checked() && !TestData_Artikel()) return false;
  if (cbExportBelegData.Checked() && !TestData_Belege()) return false;
  return TestData_Eigene();
}

// ---- confirming and the configuration buttons ----

void TfrmWebShop::btnOkClick() {
  Guarded("TfrmWebShop.btnOkClick", [&] {
    FErgebnis = false;
    SetModalResult(TModalResult::mrNone);
    if (!FWebShop || !TestData()) return;
    FErgebnis = true;
    DatenVonMaske();
    SetModalResult(TModalResult::mrOk);
  });
}

void TfrmWebShop::btnAbbrechenClick() {
  Guarded("TfrmWebShop.btnAbbrechenClick", [&] { SetModalResult(TModalResult::mrCancel); });
}

void TfrmWebShop::btnConfigSaveClick() {
  Guarded("TfrmWebShop.btnConfigSaveClick", [&] {
    if (!FWebShop || !TestData()) return;
    DatenVonMaske();
    FWebShop->Speichern_Dialog();
    Caption_Aktualisieren();
  });
}

void TfrmWebShop::btnConfigLoadClick() {
  Guarded("TfrmWebShop.btnConfigLoadClick", [&] {
    if (!FWebShop) return;
    FWebShop->Laden_Dialog();
    DatenZuMaske();
  });
}

void TfrmWebShop::btnConfigDeleteClick() {
  Guarded("TfrmWebShop.btnConfigDeleteClick", [&] {
    if (FWebShop) FWebShop->Config_Delete_Dialog();
  });
}

}  // namespace vela::generators
