/*
 * Provides the settings dialog of the mobile-app generator and the launcher that opens it.
 * FormShow fills the branch list from the suite's branches and builds a tree with one group line
 * per app and one line per client under it. Daten_2_Maske then sets edits, checks and the
 * connection caption from the generator's options. OK runs Maske_2_Daten, which writes them all
 * back, before closing with mrOk. FVR_GerNr_Mand holds the clients between loading and tree
 * building. FormShow does nothing while FMobile_App_Gen is null, so the launcher hands the
 * generator to the form before ShowModal.
 */
#include "generators/mobileapp/MobileAppForm.h"

#include <algorithm>
#include <stdexcept>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;

namespace {

// Used when the entered interval is not a number or lies outside 0 to kMaxIntervall; for example
// "abc" or "5000" both become 14, while "0" stays 0.
constexpr int kStandardIntervall = 14;
constexpr int kMaxIntervall = 3660;

// Formats a client key as "client-partner", for example {1, 101} gives "1-101", the form that the
// tree lines show.
std::string SchluesselText(const TIntPair& m) {
  return platform::FormatInt(m.Int1) + "-" + platform::FormatInt(m.Int2);
}

}  // namespace

TORB_Mobile_App_DataGen_frm::TORB_Mobile_App_DataGen_frm()
    : TForm("TORB_Mobile_App_DataGen_frm", "Einstellungen Mobile App") {
  FormCreate();
}

TORB_Mobile_App_DataGen_frm::~TORB_Mobile_App_DataGen_frm() {
  FormDestroy();
}

void TORB_Mobile_App_DataGen_frm::FormCreate() {
  SetSetupName(Name());
  // Created only when absent, so a second FormCreate keeps the existing list object.
  if (!FVR_GerNr_Mand)
    FVR_GerNr_Mand = std::make_unique<std::vector<std::pair<TIntPair, std::string>>>();
  pnlBackground.SetGrow(true);
  pcMain.SetGrow(true);
  lbFilialNegListe.SetGrow(true);
  vtLizenzNr_Mandant.SetGrow(true);
  vtLizenzNr_Mandant.SetCheckBoxes(true);
  pnlBtnBG.SetLayout(platform::TLayout::Row);
  edtExportIntervall.SetMaxLength(4);
  edtPasswort.SetMaxLength(32);
  btnFTP_Aendern.SetHint("FTP-Verbindung wählen");
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  OnShow = [this] { FormShow(); };
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { btnAbbrechenClick(); };
  btnFTP_Aendern.OnClick = [this] { btnFTP_AendernClick(); };
}

void TORB_Mobile_App_DataGen_frm::FormDestroy() {
  FVR_GerNr_Mand.reset();
  FMobile_App_Gen = nullptr;
}

void TORB_Mobile_App_DataGen_frm::FormShow() {
  // Without a generator no list is filled, and Daten_2_Maske, which reads the generator's options,
  // is never reached.
  if (!FMobile_App_Gen) return;
  Guarded("TORB_Mobile_App_DataGen_frm.FormShow", [&] {
    // One item per branch, its number as the text.
    lbFilialNegListe.ClearItems();
    auto rd = host::Current().Data().Branches();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next())
      lbFilialNegListe.AddItem(platform::FormatInt(rd->Current().branch_no));
    // Both lists must be filled first, because Daten_2_Maske sets checks by walking their items
    // and nodes.
    LizNrMand_Load_Data();
    Daten_2_Maske();
    if (btnOk.EffectivelyEnabled()) SetFocusedControl(btnOk.Name());
  });
}

void TORB_Mobile_App_DataGen_frm::LizNrMand_Load_Data() {
  vtLizenzNr_Mandant.ClearNodes();
  FVR_GerNr_Mand->clear();
  auto rd = host::Current().Data().Clients();
  rd->Open();
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    const host::Client& c = rd->Current();
    // The partner number is narrowed to int32_t to fit the key pair.
    FVR_GerNr_Mand->push_back({{c.client_no, static_cast<int32_t>(c.partner_no)}, c.name});
  }
  LizNrMand_Liste_Aufbauen();
  // Every node is expanded so the client lines under each app are visible at once.
  for (const auto& n : vtLizenzNr_Mandant.Nodes()) {
    if (auto* node = vtLizenzNr_Mandant.FindNode(n.id)) node->expanded = true;
  }
}

void TORB_Mobile_App_DataGen_frm::LizNrMand_Liste_Aufbauen() {
  // Grouped by app ("Lizenznummern"): the app's line, then one line per client of the suite.
  const int n = FMobile_App_Gen ? FMobile_App_Gen->Optionen().Anzahl_Apps : 0;
  for (int j = 1; j <= n; ++j) {
    const int gruppe = vtLizenzNr_Mandant.AddNode(-1, "Lizenznummern: " + platform::FormatInt(j),
                                                  Zeile{j, true, {}, {}});
    vtLizMandTab_InitNode(gruppe);
    for (const auto& [key, name] : *FVR_GerNr_Mand) {
      const int zeile = vtLizenzNr_Mandant.AddNode(gruppe, name + " (" + SchluesselText(key) + ")",
                                                   Zeile{j, false, key, name});
      vtLizMandTab_InitNode(zeile);
    }
  }
}

void TORB_Mobile_App_DataGen_frm::vtLizMandTab_InitNode(int node) {
  // Every line has a check box; the tree shows them for all its lines.
  if (auto* n = vtLizenzNr_Mandant.FindNode(node)) n->checked = false;
}

const TORB_Mobile_App_DataGen_frm::Zeile* TORB_Mobile_App_DataGen_frm::ZeileVon(int node) const {
  for (const auto& n : vtLizenzNr_Mandant.Nodes()) {
    // The pointer form of any_cast returns null when the node's object holds another type, and
    // that null is passed on to the caller.
    if (n.id == node) return std::any_cast<Zeile>(&n.object);
  }
  return nullptr;
}

std::string TORB_Mobile_App_DataGen_frm::vtLizenzNr_MandantGetText(int node, int column) const {
  const Zeile* z = ZeileVon(node);
  if (!z) return {};
  // A group line shows only its app number in column 0; a client line shows its name and key in
  // columns 1 and 2.
  switch (column) {
    case 0:
      return z->gruppe ? platform::FormatInt(z->app) : std::string();
    case 1:
      return z->gruppe ? std::string() : z->name;
    case 2:
      return z->gruppe ? std::string() : SchluesselText(z->mandant);
    default:
      return {};
  }
}

void TORB_Mobile_App_DataGen_frm::Daten_2_Maske() {
  Guarded("TORB_Mobile_App_DataGen_frm.Daten_2_Maske", [&] {
    const TORB_Mobile_App_Optionen& o = FMobile_App_Gen->Optionen();
    edtExportIntervall.SetText(platform::FormatInt(o.ExportIntervall));
    chbExportVergleichsdaten.SetChecked(o.ExportVergleichdaten);
    edtPasswort.SetText(o.Passwort);
    for (size_t i = 0; i < lbFilialNegListe.Count(); ++i) {
      const int nr = static_cast<int>(platform::ParseInt(lbFilialNegListe.Items()[i], 0));
      lbFilialNegListe.SetChecked(
          i, std::find(o.Filial_NegativListe.begin(), o.Filial_NegativListe.end(), nr) !=
                 o.Filial_NegativListe.end());
    }
    // A blank or whitespace-only connection shows the standard name, so Maske_2_Daten later writes
    // that name back instead of an empty value.
    btnFTP_Aendern.SetCaption(platform::Trim(o.FTP_Verbindung).empty()
                                  ? std::string(kAppStandardVerbindung)
                                  : o.FTP_Verbindung);
    // An empty assignment shows every line checked.
    const bool alle = o.LizNrMand_Zuordnung.empty();
    for (const auto& n : vtLizenzNr_Mandant.Nodes()) {
      const Zeile* z = ZeileVon(n.id);
      if (!z) continue;
      // Group lines are checked only when the assignment is empty; otherwise a client line is
      // checked when its (key, app) pair is stored.
      bool an = alle;
      if (!alle && !z->gruppe) {
        an = std::find(o.LizNrMand_Zuordnung.begin(), o.LizNrMand_Zuordnung.end(),
                       TORB_LizNrMand{z->mandant, z->app}) != o.LizNrMand_Zuordnung.end();
      }
      vtLizenzNr_Mandant.FindNode(n.id)->checked = an;
    }
  });
}

void TORB_Mobile_App_DataGen_frm::Maske_2_Daten() {
  Guarded("TORB_Mobile_App_DataGen_frm.Maske_2_Daten", [&] {
    TORB_Mobile_App_Optionen& o = FMobile_App_Gen->Optionen();
    const std::optional<int64_t> n =
        platform::TryParseInt(platform::Trim(edtExportIntervall.Text()));
    o.ExportIntervall =
        n && *n >= 0 && *n <= kMaxIntervall ? static_cast<int>(*n) : kStandardIntervall;
    o.ExportVergleichdaten = chbExportVergleichsdaten.Checked();
    // The password is taken untrimmed, so blanks around it are kept.
    o.Passwort = edtPasswort.Text();
    o.Filial_NegativListe.clear();
    for (size_t i = 0; i < lbFilialNegListe.Count(); ++i) {
      if (lbFilialNegListe.Checked(i))
        o.Filial_NegativListe.push_back(
            static_cast<int>(platform::ParseInt(lbFilialNegListe.Items()[i], 0)));
    }
    o.FTP_Verbindung = btnFTP_Aendern.Caption();
    // Only checked client lines count and group lines are ignored; with every line checked, the
    // list receives every pair instead of staying empty.
    o.LizNrMand_Zuordnung.clear();
    for (const auto& line : vtLizenzNr_Mandant.Nodes()) {
      const Zeile* z = ZeileVon(line.id);
      if (z && !z->gruppe && line.checked) o.LizNrMand_Zuordnung.push_back({z->mandant, z->app});
    }
  });
}

void TORB_Mobile_App_DataGen_frm::btnFTP_AendernClick() {
  Guarded("TORB_Mobile_App_DataGen_frm.btnFTP_AendernClick", [&] {
    platform::TdlgINETVerbindung dlg;
    const std::string jetzt = btnFTP_Aendern.Caption();
    // The dialog opens on the standard connection when the caption is blank, and the caption
    // changes only if the dialog is confirmed.
    dlg.SetVerbindung(platform::Trim(jetzt).empty() ? std::string(kAppStandardVerbindung) : jetzt);
    if (dlg.Execute()) btnFTP_Aendern.SetCaption(dlg.Verbindung());
  });
}

void TORB_Mobile_App_DataGen_frm::btnOkClick() {
  Guarded("TORB_Mobile_App_DataGen_frm.btnOkClick", [&] {
    // Options are written before the modal result is set, so Cancel leaves the generator's options
    // as they were.
    Maske_2_Daten();
    SetModalResult(TModalResult::mrOk);
  });
}

void TORB_Mobile_App_DataGen_frm::btnAbbrechenClick() {
  Guarded("TORB_Mobile_App_DataGen_frm.btnAbbrechenClick",
          [&] { SetModalResult(TModalResult::mrCancel); });
}

// ---- the launcher ----

const framework::TVODOveeratorEditClass& TORB_Mobile_App_DataGen_Edit::Class() {
  // This static local is built once and returned by reference on every call.
  static const framework::TVODOveeratorEditClass cls{
      .name = "TORB_Mobile_App_DataGen_Edit",
      .create = [] { return std::make_unique<TORB_Mobile_App_DataGen_Edit>(); },
  };
  return cls;
}

bool TORB_Mobile_App_DataGen_Edit::Execute(framework::TVODOveerator& generator) {
  return Guarded(
      "TORB_Mobile_App_DataGen_Edit.Execute",
      [&] {
        auto* g = dynamic_cast<TORB_Mobile_App_DataGen*>(&generator);
        // A generator of any other class is refused here and never reaches the form.
        if (!g) throw std::invalid_argument("Kein Mobile-App-Generator: " + generator.ClassName());
        TORB_Mobile_App_DataGen_frm form;
        form.SetGenerator(g);
        return form.ShowModal() == TModalResult::mrOk;
      },
      false);
}

}  // namespace vela::generators
