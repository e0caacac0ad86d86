/*
 * Settings dialog of the picture import. The constructor loads the matching ways and attributes
 * once, and each button handler runs inside Guarded. DatenZuMaske shows a TBildImport's settings,
 * Pruefen checks the input, and DatenVonMaske writes it back. FZuordnungen is in cmbArtMerkmal's
 * order, while FMerkmale[i] sits at cmbMerkmalAenderung index i+1 because index 0 is "(kein
 * Merkmal)". SetBildImport must receive a non-null import before the buttons are used, since their
 * handlers dereference FBildImport.
 */
#include "generators/imports/BildImportForm.h"

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;

namespace {

constexpr const char* kKeinMerkmal = "(kein Merkmal)";
constexpr const char* kKeineVerbindung = "(keine Verbindung)";
// These limits are also the edits' maximum lengths and appear in Pruefen's messages ("9 Ziffern",
// "1 bis 100 Zeichen").
constexpr int kMaxZahl = 9;
constexpr int kMaxText = 100;

// True only for a non-empty run of ASCII digits: "" and "12a" both give false.
bool NurZiffern(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A yes/no value of the attribute to set: "J" for the first entry ("Ja").
bool IstJa(const TArtMerkmalHinterlegen& m) {
  // "1" also counts as yes. With no stored value the result is false, so DatenZuMaske selects
  // "Nein".
  return !m.WerteVorrat.empty() &&
         (m.WerteVorrat.front().WVId == "J" || m.WerteVorrat.front().WVId == "1");
}

}  // namespace

const char* const TfrmBildImport::kDuplikatHinweis =
    "Zur Vermeidung von Duplikaten werden neu eingefügte\r\nBilder mit bereits für diesen Artikel "
    "vorhandenen\r\nBildern verglichen und bei Gleichheit die alten gelöscht.\r\nDas ist sehr "
    "rechenintensiv, daher kann man den Vergleich\r\nausschalten.";

// The checks run in a fixed order: yes/no wins over a value set, and a value set wins over number
// or letter. A type-3 attribute with values therefore gives "(Vorrat)".
std::string TfrmBildImport::WertArtText(const host::Attribute& a, bool hat_vorrat) {
  if (a.data_type == 1) return "(Ja/Nein)";
  if (hat_vorrat) return "(Vorrat)";
  if (a.data_type == 3) return "(eine Zahl)";
  if (a.data_type == 2) return "(ein Buchstabe)";
  return "(ein Text)";
}

// ListenLaden must run before cmbMerkmalAenderungChange so that index 0 ("kein Merkmal") hides
// every value control at start. The handlers are attached only after this setup.
TfrmBildImport::TfrmBildImport() : TForm("frmBildImport", "Einstellungen Bildimport") {
  platform::ApplyFormSetup(*this, Name());
  pnlMain.SetGrow(true);
  pcMain.SetGrow(true);
  pnlLokal.SetLayout(platform::TLayout::Row);
  pnlFTP.SetLayout(platform::TLayout::Row);
  pnlZwischen.SetLayout(platform::TLayout::Row);
  pnlReihenfolge.SetLayout(platform::TLayout::Row);
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnImportBildervz.SetHint("Verzeichnis wählen");
  spbZwischenspeichern.SetHint("Verzeichnis wählen");
  btnFTPPicImport.SetHint("FTP-Verbindung wählen");
  chbDuplikatsPruefung.SetHint(kDuplikatHinweis);
  edtZahl.SetMaxLength(kMaxZahl);
  edtBuchstabe.SetMaxLength(1);
  edtText.SetMaxLength(kMaxText);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  ListenLaden();
  cmbMerkmalAenderungChange();

  rbtImportFromDisk.OnClick = [this] { rbtQuelleClick(); };
  rbtImportFromFTP.OnClick = [this] { rbtQuelleClick(); };
  btnImportBildervz.OnClick = [this] { btnImportBildervzClick(); };
  btnFTPPicImport.OnClick = [this] { btnFTPPicImportClick(); };
  spbZwischenspeichern.OnClick = [this] { spbZwischenspeichernClick(); };
  cmbMerkmalAenderung.OnClick = [this] { cmbMerkmalAenderungChange(); };
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { btnAbbrechenClick(); };
  btnLaden.OnClick = [this] { btnLadenClick(); };
  btnSpeichern.OnClick = [this] { btnSpeichernClick(); };
  btnLoeschen.OnClick = [this] { btnLoeschenClick(); };
}

// Both lists are cleared first, so a failure inside Guarded leaves the combos showing only what
// was collected before it.
void TfrmBildImport::ListenLaden() {
  Guarded("TfrmBildImport.ListenLaden", [&] {
    FZuordnungen.clear();
    FMerkmale.clear();
    // Matching ways 1 to 4 come first; after them comes one entry per free attribute, in table
    // order.
    for (int t = ftat_ArtNr_EtNr_ProduktId; t <= ftat_LiefArtNr; ++t) {
      FZuordnungen.push_back({static_cast<TFileNameToArtikelTypen>(t), {}});
    }
    host::Tables& tables = host::Current().Data();
    auto merkmale = tables.Attributes();
    merkmale->Open();
    for (bool ok = merkmale->First(); ok; ok = merkmale->Next()) {
      const host::Attribute& a = merkmale->Current();
      if (a.is_free) FZuordnungen.push_back({ftat_Freies_Merkmal, a});
      // Every attribute, free or not, can be the one set on articles.
      FMerkmale.push_back({a, {}});
    }
    merkmale->Close();
    auto werte = tables.AttributeValues();
    werte->Open();
    for (Merkmal& m : FMerkmale) {
      // Using the same id for both bounds limits the values to this attribute.
      werte->SetRange({m.merkmal.id}, {m.merkmal.id});
      for (bool ok = werte->First(); ok; ok = werte->Next()) m.werte.push_back(werte->Current());
    }
    werte->Close();
  });
  cmbArtMerkmal.ClearItems();
  for (const Zuordnung& z : FZuordnungen) {
    cmbArtMerkmal.AddItem(z.typ == ftat_Freies_Merkmal ? z.merkmal.name
                                                       : FileNameToArtikelText(z.typ));
  }
  cmbMerkmalAenderung.ClearItems();
  cmbMerkmalAenderung.AddItem(kKeinMerkmal);
  for (const Merkmal& m : FMerkmale) cmbMerkmalAenderung.AddItem(m.merkmal.name);
  cmbMerkmalAenderung.SetItemIndex(0);
}

// Index 0, -1 or anything past the list gives nullptr. Index 3, for example, gives FMerkmale[2].
const TfrmBildImport::Merkmal* TfrmBildImport::GewaehltesMerkmal() const {
  const int i = cmbMerkmalAenderung.ItemIndex();
  if (i < 1 || static_cast<size_t>(i) > FMerkmale.size()) return nullptr;
  return &FMerkmale[static_cast<size_t>(i) - 1];
}

void TfrmBildImport::SetBildImport(TBildImport* value) {
  // Passing the same pointer does nothing, and passing null clears it without touching the mask.
  if (value == FBildImport) return;
  FBildImport = value;
  if (FBildImport) DatenZuMaske();
}

void TfrmBildImport::DatenZuMaske() {
  Guarded("TfrmBildImport.DatenZuMaske", [&] {
    const TBildImport& g = *FBildImport;
    rbtImportFromDisk.SetChecked(g.BilderLokal());
    rbtImportFromFTP.SetChecked(!g.BilderLokal());
    edtImportBildervz.SetText(g.LokVerzeichnis());
    // An empty connection is shown as the placeholder caption; DatenVonMaske and
    // btnFTPPicImportClick turn it back into empty.
    btnFTPPicImport.SetCaption(g.FTPVerbindung().empty() ? kKeineVerbindung : g.FTPVerbindung());
    edtZwischenspeichern.SetText(g.FTPDownloadVerz());
    chbSecureDownload.SetChecked(g.SecureDownload());
    chbNachImportLeerenLokal.SetChecked(g.NachImpLeerLok());
    cbBilderVorImportLoeschen.SetChecked(g.VorherLoeschen());
    chbOverride.SetChecked(g.Ueberschreiben());
    chbDuplikatsPruefung.SetChecked(g.Duplikatpruefung());
    rbtNeueVorne.SetChecked(g.NeueBilderVorne());
    rbtNeueHinten.SetChecked(!g.NeueBilderVorne());

    const TFileNameToArtikelRec& z = g.FileNameToArtikel();
    // Ways 1 to 4 match on the type alone, and a free attribute also on its id. When nothing
    // matches, the selection stays at -1 and Pruefen rejects it.
    int zuordnung = -1;
    for (size_t i = 0; i < FZuordnungen.size(); ++i) {
      const Zuordnung& e = FZuordnungen[i];
      if (e.typ == z.Typ && (z.Typ != ftat_Freies_Merkmal || e.merkmal.id == z.MerkmalID)) {
        zuordnung = static_cast<int>(i);
        break;
      }
    }
    cmbArtMerkmal.SetItemIndex(zuordnung);

    const TArtMerkmalHinterlegen& m = g.MerkmalAnpassung();
    // 0 means no attribute: either MerkmalID is empty or it is not among the loaded attributes.
    int merkmal = 0;
    for (size_t i = 0; i < FMerkmale.size(); ++i) {
      if (!m.MerkmalID.empty() && FMerkmale[i].merkmal.id == m.MerkmalID) {
        merkmal = static_cast<int>(i) + 1;
      }
    }
    cmbMerkmalAenderung.SetItemIndex(merkmal);
    // This must come before the value is restored, because it refills cmbWert, selects its first
    // entry and shows the control that fits the type.
    cmbMerkmalAenderungChange();
    if (const Merkmal* gewaehlt = GewaehltesMerkmal()) {
      if (gewaehlt->merkmal.data_type == 1) {
        cmbWert.SetItemIndex(IstJa(m) ? 0 : 1);
      } else if (!gewaehlt->werte.empty()) {
        for (size_t i = 0; i < gewaehlt->werte.size(); ++i) {
          // When no value id matches, the first entry set by cmbMerkmalAenderungChange stays
          // selected.
          if (!m.WerteVorrat.empty() && gewaehlt->werte[i].value_id == m.WerteVorrat[0].WVId) {
            cmbWert.SetItemIndex(static_cast<int>(i));
          }
        }
      } else {
        // A typed value is kept in Bezeichnung. All three edits get it, but only the one for the
        // type is visible.
        edtZahl.SetText(m.Bezeichnung);
        edtBuchstabe.SetText(m.Bezeichnung);
        edtText.SetText(m.Bezeichnung);
      }
    }
  });
  // This enables the controls that fit the restored source.
  rbtQuelleClick();
}

void TfrmBildImport::DatenVonMaske() {
  Guarded("TfrmBildImport.DatenVonMaske", [&] {
    TBildImport& g = *FBildImport;
    g.SetBilderLokal(rbtImportFromDisk.Checked());
    g.SetLokVerzeichnis(edtImportBildervz.Text());
    // The caption carries the connection name.
    const std::string verbindung = btnFTPPicImport.Caption();
    g.SetFTPVerbindung(verbindung == kKeineVerbindung ? std::string() : verbindung);
    g.SetFTPDownloadVerz(edtZwischenspeichern.Text());
    g.SetSecureDownload(chbSecureDownload.Checked());
    g.SetNachImpLeerLok(chbNachImportLeerenLokal.Checked());
    g.SetVorherLoeschen(cbBilderVorImportLoeschen.Checked());
    g.SetUeberschreiben(chbOverride.Checked());
    g.SetDuplikatpruefung(chbDuplikatsPruefung.Checked());
    g.SetNeueBilderVorne(rbtNeueVorne.Checked());

    const int z = cmbArtMerkmal.ItemIndex();
    // An invalid selection leaves the import's previous matching way unchanged.
    if (z >= 0 && static_cast<size_t>(z) < FZuordnungen.size()) {
      const Zuordnung& e = FZuordnungen[static_cast<size_t>(z)];
      TFileNameToArtikelRec r;
      r.Typ = e.typ;
      if (e.typ == ftat_Freies_Merkmal) {
        r.Bezeichnung = e.merkmal.name;
        r.MerkmalID = e.merkmal.id;
        // The data type is stored as decimal text, so 1 becomes "1".
        r.MerkmalDatenTyp = std::to_string(e.merkmal.data_type);
      } else {
        r.Bezeichnung = FileNameToArtikelText(e.typ);
      }
      g.SetFileNameToArtikel(r);
    }

    // m starts empty, so choosing "(kein Merkmal)" stores no MerkmalID, which means no attribute
    // is set.
    TArtMerkmalHinterlegen m;
    if (const Merkmal* gewaehlt = GewaehltesMerkmal()) {
      const host::Attribute& a = gewaehlt->merkmal;
      m.MerkmalID = a.id;
      m.MerkmalDatenTyp = std::to_string(a.data_type);
      m.Bezeichnung = a.name;
      const int w = cmbWert.ItemIndex();
      if (a.data_type == 1) {
        // Index 0 gives "J"; any other index, including -1, gives "N".
        m.WerteVorrat.push_back(w == 0 ? TArtMerkmalWerteVorrat{"J", "Ja"}
                                       : TArtMerkmalWerteVorrat{"N", "Nein"});
      } else if (!gewaehlt->werte.empty()) {
        // An out-of-range selection leaves WerteVorrat empty.
        if (w >= 0 && static_cast<size_t>(w) < gewaehlt->werte.size()) {
          const host::AttributeValue& v = gewaehlt->werte[static_cast<size_t>(w)];
          m.WerteVorrat.push_back({v.value_id, v.text});
        }
      } else {
        // A value typed by hand is what the articles get (the text part of the setting).
        m.Bezeichnung = a.data_type == 3   ? edtZahl.Text()
                        : a.data_type == 2 ? edtBuchstabe.Text()
                                           : edtText.Text();
      }
    }
    g.SetMerkmalAnpassung(m);
  });
}

// The first failing check shows "STANDARD" 994, switches to its page (0 source, 1 matching or
// attribute), focuses the control and returns false. An exception also yields false.
bool TfrmBildImport::Pruefen() {
  constexpr std::string_view op = "TfrmBildImport.Pruefen";
  return Guarded(
      op,
      [&] {
        auto fehler = [&](platform::TControl& c, const std::string& text) {
          host::Current().Msgs().Show("STANDARD", 994, text, op, "warning");
          c.SetFocus();
          return false;
        };
        if (rbtImportFromDisk.Checked()) {
          if (platform::Trim(edtImportBildervz.Text()).empty()) {
            pcMain.SetActivePageIndex(0);
            return fehler(edtImportBildervz, "Bitte das Bildverzeichnis angeben.");
          }
        } else {
          // The placeholder and a blank caption both count as no connection.
          if (btnFTPPicImport.Caption() == kKeineVerbindung ||
              platform::Trim(btnFTPPicImport.Caption()).empty()) {
            pcMain.SetActivePageIndex(0);
            return fehler(btnFTPPicImport, "Bitte eine FTP-Verbindung wählen.");
          }
          if (platform::Trim(edtZwischenspeichern.Text()).empty()) {
            pcMain.SetActivePageIndex(0);
            return fehler(edtZwischenspeichern, "Bitte das Zwischenverzeichnis angeben.");
          }
        }
        if (cmbArtMerkmal.ItemIndex() < 0) {
          pcMain.SetActivePageIndex(1);
          return fehler(cmbArtMerkmal, "Bitte die Zuordnung über den Dateinamen wählen.");
        }
        if (const Merkmal* m = GewaehltesMerkmal()) {
          pcMain.SetActivePageIndex(1);
          const host::Attribute& a = m->merkmal;
          // Yes/no and value-set attributes take their value from cmbWert.
          if (a.data_type == 1 || !m->werte.empty()) {
            if (cmbWert.ItemIndex() < 0)
              return fehler(cmbWert, "Bitte den Wert des Merkmals wählen.");
          } else if (a.data_type == 3) {
            // "1234567890" (10 digits) and "-5" both fail.
            if (!NurZiffern(edtZahl.Text()) || edtZahl.Text().size() > kMaxZahl) {
              return fehler(edtZahl, "Bitte eine Zahl mit bis zu 9 Ziffern angeben.");
            }
          } else if (a.data_type == 2) {
            // Characters are counted, not bytes, so "ä" passes as one letter.
            if (platform::Utf8Length(edtBuchstabe.Text()) != 1) {
              return fehler(edtBuchstabe, "Bitte genau einen Buchstaben angeben.");
            }
          } else {
            const size_t n = platform::Utf8Length(edtText.Text());
            if (n == 0 || n > static_cast<size_t>(kMaxText) ||
                edtText.Text().find(';') != std::string::npos) {
              return fehler(edtText,
                            "Bitte einen Text mit 1 bis 100 Zeichen (ohne \";\") angeben.");
            }
          }
        }
        return true;
      },
      false);
}

// A local source enables the folder controls; a server source enables the connection, the
// intermediate folder and the secure download.
void TfrmBildImport::rbtQuelleClick() {
  Guarded("TfrmBildImport.rbtQuelleClick", [&] {
    const bool lokal = rbtImportFromDisk.Checked();
    edtImportBildervz.SetEnabled(lokal);
    btnImportBildervz.SetEnabled(lokal);
    btnFTPPicImport.SetEnabled(!lokal);
    edtZwischenspeichern.SetEnabled(!lokal);
    spbZwischenspeichern.SetEnabled(!lokal);
    chbSecureDownload.SetEnabled(!lokal);
  });
}

void TfrmBildImport::btnImportBildervzClick() {
  Guarded("TfrmBildImport.btnImportBildervzClick", [&] {
    platform::TdlgVerzeichnis dlg;
    dlg.Titel = "Verzeichnis wählen";
    // With an empty field, the browser starts in the host's home folder.
    dlg.Start = edtImportBildervz.Text().empty() ? host::Current().Home()
                                                 : std::filesystem::path(edtImportBildervz.Text());
    if (dlg.Execute()) edtImportBildervz.SetText(dlg.Verzeichnis().string());
  });
}

void TfrmBildImport::spbZwischenspeichernClick() {
  Guarded("TfrmBildImport.spbZwischenspeichernClick", [&] {
    platform::TdlgVerzeichnis dlg;
    dlg.Titel = "Verzeichnis wählen";
    dlg.Start = edtZwischenspeichern.Text().empty()
                    ? host::Current().Home()
                    : std::filesystem::path(edtZwischenspeichern.Text());
    if (dlg.Execute()) edtZwischenspeichern.SetText(dlg.Verzeichnis().string());
  });
}

void TfrmBildImport::btnFTPPicImportClick() {
  Guarded("TfrmBildImport.btnFTPPicImportClick", [&] {
    platform::TdlgINETVerbindung dlg;
    const std::string& jetzt = btnFTPPicImport.Caption();
    dlg.SetVerbindung(jetzt == kKeineVerbindung ? std::string() : jetzt);
    // The caption changes only when the dialog is confirmed.
    if (dlg.Execute()) btnFTPPicImport.SetCaption(dlg.Verbindung());
  });
}

// All four value controls are hidden first, then at most one is shown. No attribute shows none.
void TfrmBildImport::cmbMerkmalAenderungChange() {
  Guarded("TfrmBildImport.cmbMerkmalAenderungChange", [&] {
    const Merkmal* m = GewaehltesMerkmal();
    cmbWert.SetVisible(false);
    edtZahl.SetVisible(false);
    edtBuchstabe.SetVisible(false);
    edtText.SetVisible(false);
    alblMerkmalsTyp.SetCaption(m ? WertArtText(m->merkmal, !m->werte.empty()) : std::string());
    if (!m) return;
    if (m->merkmal.data_type == 1 || !m->werte.empty()) {
      cmbWert.ClearItems();
      if (m->merkmal.data_type == 1) {
        cmbWert.SetItems({"Ja", "Nein"});
      } else {
        for (const host::AttributeValue& v : m->werte) cmbWert.AddItem(v.text);
      }
      // A refilled cmbWert always starts at its first entry.
      cmbWert.SetItemIndex(0);
      cmbWert.SetVisible(true);
    } else if (m->merkmal.data_type == 3) {
      edtZahl.SetVisible(true);
    } else if (m->merkmal.data_type == 2) {
      edtBuchstabe.SetVisible(true);
    } else {
      edtText.SetVisible(true);
    }
  });
}

void TfrmBildImport::btnOkClick() {
  Guarded("TfrmBildImport.btnOkClick", [&] {
    // The settings reach the import only after every check passes. Cancel writes nothing back.
    if (!Pruefen()) return;
    SetModalResult(TModalResult::mrOk);
    DatenVonMaske();
  });
}

void TfrmBildImport::btnAbbrechenClick() {
  Guarded("TfrmBildImport.btnAbbrechenClick", [&] { SetModalResult(TModalResult::mrCancel); });
}

void TfrmBildImport::btnLadenClick() {
  Guarded("TfrmBildImport.btnLadenClick", [&] {
    // The load dialog changes the import's settings, and DatenZuMaske then shows them.
    FBildImport->KonfigurationLaden();
    DatenZuMaske();
  });
}

void TfrmBildImport::btnSpeichernClick() {
  Guarded("TfrmBildImport.btnSpeichernClick", [&] {
    // Checking and copying the mask first makes the saved configuration match what is shown.
    if (!Pruefen()) return;
    DatenVonMaske();
    FBildImport->KonfigurationSpeichern();
  });
}

void TfrmBildImport::btnLoeschenClick() {
  // Deleting a configuration leaves the mask and the import's current settings as they are.
  Guarded("TfrmBildImport.btnLoeschenClick", [&] { FBildImport->KonfigurationLoeschen(); });
}

}  // namespace vela::generators
