/*
 * Builds the footfall export's settings form and moves values between its controls and a
 * TFreqMess. FormCreate lays out the controls and wires each button to a handler. SetFreqMess
 * fills the branch list from the host's branch data; when a generator is given, DatenZuMaske then
 * copies its settings in. OK runs Eingaben_Pruefen and, only when it passes, DatenVonMaske and
 * mrOk; Speichern, Laden and Löschen go through the generator's own dialogs. Branches are matched
 * by their number as text, and the FTP connection name lives only in btnFTPFileExport's caption.
 */
#include "generators/staffplanning/FreqMessForm.h"

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;

namespace {

// Trims the field and parses it as yyyy-mm-dd. An empty or impossible text, such as "2026-02-30",
// gives no value.
std::optional<TFreqMess::Datum> DatumAus(const platform::TDateEdit& e) {
  return platform::ParseDate(platform::Trim(e.Text()), "yyyy-mm-dd");
}

// A date that fails ok() shows as an empty field instead of a malformed text.
std::string DatumIn(const TFreqMess::Datum& d) {
  return d.ok() ? platform::FormatDate(d, "yyyy-mm-dd") : std::string();
}

}  // namespace

TfrmFreqMess::TfrmFreqMess() : TForm("frmFreqMess", "Einstellungen Frequenzmessung") {
  FormCreate();
}

void TfrmFreqMess::FormCreate() {
  SetSetupName(Name());
  btnFTPFileExport.SetHint("FTP-Verbindung wählen");
  pnlOuter.SetGrow(true);
  pcOptions.SetGrow(true);
  chbFilialen.SetGrow(true);
  pnlUhrzeit.SetLayout(platform::TLayout::Row);
  pnlDatumVon.SetLayout(platform::TLayout::Row);
  pnlDatumBis.SetLayout(platform::TLayout::Row);
  pnlDateiname.SetLayout(platform::TLayout::Row);
  btnDatumVon.SetHint("Kalender");
  btnDatumBis.SetHint("Kalender");
  btnDateiname.SetHint("Dateinamen wählen");
  pnlFilialKnoepfe.SetLayout(platform::TLayout::Row);
  pnlButton.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  // Eight characters fit hh:mm:ss; four fit the day count, whose upper limit is 3660.
  edtUhrzeitVon.SetMaxLength(8);
  edtUhrzeitBis.SetMaxLength(8);
  edtAnzahlTage.SetMaxLength(4);

  btnOk.OnClick = [this] { btnOkClick(); };
  // Cancel only sets mrCancel; nothing is copied into the generator.
  btnAbbrechen.OnClick = [this] {
    Guarded("TfrmFreqMess.btnAbbrechenClick", [&] { SetModalResult(TModalResult::mrCancel); });
  };
  btnSpeichern.OnClick = [this] { btnSpeichernClick(); };
  btnLaden.OnClick = [this] { btnLadenClick(); };
  btnLoeschen.OnClick = [this] { btnLoeschenClick(); };
  btnFTPFileExport.OnClick = [this] { btnFTPFileExportClick(); };
  btnDateiname.OnClick = [this] { btnDateinameClick(); };
  btnDatumVon.OnClick = [this] { Datum_Einstellen(edtDatumVon); };
  btnDatumBis.OnClick = [this] { Datum_Einstellen(edtDatumBis); };
  // The three branch buttons pass 1 (all), 0 (none) and -1 (invert) to Markieren.
  btnAlle.OnClick = [this] { Markieren(1); };
  btnKeine.OnClick = [this] { Markieren(0); };
  btnUmkehren.OnClick = [this] { Markieren(-1); };
  // Both destination radios re-run Switch_Ausgabe, so the enabled controls follow the chosen
  // destination.
  rbExportToDisk.OnClick = [this] { Switch_Ausgabe(); };
  rbExportToFTP.OnClick = [this] { Switch_Ausgabe(); };
}

// The branch list is rebuilt on every call, even with a null value. The generator's settings are
// loaded only when value is non-null.
void TfrmFreqMess::SetFreqMess(TFreqMess* value) {
  FFreqMess = value;
  Guarded("TfrmFreqMess.SetFreqMess", [&] {
    // Every branch of the suite: "name - number", the number as the item's object.
    chbFilialen.ClearItems();
    auto rd = host::Current().Data().Branches();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Branch& b = rd->Current();
      // The item text is "name - number", e.g. "Filiale Bonn - 7". The number is stored as the
      // item's object (an int) and read back with std::any_cast<int>.
      chbFilialen.AddItem(b.name + " - " + platform::FormatInt(b.branch_no), b.branch_no);
    }
  });
  if (FFreqMess) DatenZuMaske();
}

// An empty caption means no connection has been chosen.
std::string TfrmFreqMess::Verbindung() const {
  return btnFTPFileExport.Caption();
}

// Requires FFreqMess to be non-null, since it is dereferenced without a check.
void TfrmFreqMess::DatenZuMaske() {
  Guarded("TfrmFreqMess.DatenZuMaske", [&] {
    const TFreqMess& g = *FFreqMess;
    rbZeitVonBis.SetChecked(g.ZeitraumArt() == fmzaVonBisDatum);
    rbAnzahlTage.SetChecked(g.ZeitraumArt() == fmzaAnzahlTage);
    rbLetzteWoche.SetChecked(g.ZeitraumArt() == fmzaLetzteWoche);
    edtDatumVon.SetText(DatumIn(g.DatumVon()));
    edtDatumBis.SetText(DatumIn(g.DatumBis()));
    edtAnzahlTage.SetText(platform::FormatInt(g.AnzahlTage()));
    edtUhrzeitVon.SetText(TFreqMess::UhrzeitSchreiben(g.UhrzeitVon()));
    edtUhrzeitBis.SetText(TFreqMess::UhrzeitSchreiben(g.UhrzeitBis()));
    // An item is checked when its number, formatted as text, is in Filialen. With Filialen {"7"}
    // only "Filiale Bonn - 7" is checked; entries matching no item are simply not shown.
    for (size_t i = 0; i < chbFilialen.Count(); ++i) {
      const std::string nr = platform::FormatInt(std::any_cast<int>(chbFilialen.Object(i)));
      const auto& f = g.Filialen();
      chbFilialen.SetChecked(i, std::find(f.begin(), f.end(), nr) != f.end());
    }
    rbExportToDisk.SetChecked(g.ExpMedium() == wemDisc);
    rbExportToFTP.SetChecked(g.ExpMedium() == wemFTP);
    dspDateiname.SetText(g.ExportDateiname());
    edtFTPExportFileName.SetText(g.FTPFilename());
    btnFTPFileExport.SetCaption(g.FTPFileCnct());
    // Runs last, so the enabled destination controls match the radios just set.
    Switch_Ausgabe();
  });
}

// Requires FFreqMess to be non-null. Dates and the day count are only written when they parse, so
// bad text keeps the generator's old value.
void TfrmFreqMess::DatenVonMaske() {
  Guarded("TfrmFreqMess.DatenVonMaske", [&] {
    TFreqMess& g = *FFreqMess;
    // If both rbAnzahlTage and rbLetzteWoche are checked, Anzahl Tage wins. With neither checked,
    // the kind becomes from/to.
    g.SetZeitraumArt(rbAnzahlTage.Checked()    ? fmzaAnzahlTage
                     : rbLetzteWoche.Checked() ? fmzaLetzteWoche
                                               : fmzaVonBisDatum);
    if (auto d = DatumAus(edtDatumVon)) g.SetDatumVon(*d);
    if (auto d = DatumAus(edtDatumBis)) g.SetDatumBis(*d);
    // Only counts from 1 to 3660 are taken; the same range is enforced in Eingaben_Pruefen.
    if (auto n = platform::TryParseInt(platform::Trim(edtAnzahlTage.Text()));
        n && *n >= 1 && *n <= 3660)
      g.SetAnzahlTage(static_cast<int>(*n));
    // Unlike the dates, an unreadable time is stored as 0 seconds, i.e. 00:00.
    g.SetUhrzeitVon(TFreqMess::UhrzeitLesen(edtUhrzeitVon.Text()).value_or(0));
    g.SetUhrzeitBis(TFreqMess::UhrzeitLesen(edtUhrzeitBis.Text()).value_or(0));
    // The branch list is replaced wholesale by the checked items' numbers in list order. With
    // items 1, 7, 12 and the first and last checked, it becomes {"1", "12"}.
    std::vector<std::string> filialen;
    for (size_t i = 0; i < chbFilialen.Count(); ++i) {
      if (chbFilialen.Checked(i))
        filialen.push_back(platform::FormatInt(std::any_cast<int>(chbFilialen.Object(i))));
    }
    g.SetFilialen(std::move(filialen));
    g.SetExpMedium(rbExportToFTP.Checked() ? wemFTP : wemDisc);
    // File names are stored trimmed, so " frequenz.csv " becomes "frequenz.csv".
    g.SetExportDateiname(std::string(platform::Trim(dspDateiname.Text())));
    g.SetFTPFilename(std::string(platform::Trim(edtFTPExportFileName.Text())));
    g.SetFTPFileCnct(Verbindung());
  });
}

void TfrmFreqMess::Switch_Ausgabe() {
  const bool ftp = rbExportToFTP.Checked();
  dspDateiname.SetEnabled(!ftp);
  btnDateiname.SetEnabled(!ftp);
  lblDateiname.SetEnabled(!ftp);
  edtFTPExportFileName.SetEnabled(ftp);
  lblFTPExportFileName.SetEnabled(ftp);
  btnFTPFileExport.SetEnabled(ftp);
}

// A negative wie inverts each item. Otherwise every item is set to wie == 1, so any other value
// clears all, not just 0.
void TfrmFreqMess::Markieren(int wie) {
  for (size_t i = 0; i < chbFilialen.Count(); ++i)
    chbFilialen.SetChecked(i, wie < 0 ? !chbFilialen.Checked(i) : wie == 1);
}

// Reads every field first, then walks the checks in a fixed order: destination, branches, times,
// period kind, period data. Only the first failure is shown, as "STANDARD" 994; true means no
// check failed.
bool TfrmFreqMess::Eingaben_Pruefen() {
  return Guarded(
      "TfrmFreqMess.Eingaben_Pruefen",
      [&] {
        // Trimming means a name of only spaces counts as missing.
        const auto leer = [](const std::string& t) { return platform::Trim(t).empty(); };
        bool gewaehlt = false;
        for (size_t i = 0; i < chbFilialen.Count(); ++i)
          gewaehlt = gewaehlt || chbFilialen.Checked(i);
        const auto von = TFreqMess::UhrzeitLesen(edtUhrzeitVon.Text());
        const auto bis = TFreqMess::UhrzeitLesen(edtUhrzeitBis.Text());
        const auto dvon = DatumAus(edtDatumVon), dbis = DatumAus(edtDatumBis);
        const auto tage = platform::TryParseInt(platform::Trim(edtAnzahlTage.Text()));
        const char* text = nullptr;
        if (rbExportToDisk.Checked() && leer(dspDateiname.Text())) {
          text = "Bitte wählen Sie einen Dateinamen.";
        } else if (rbExportToFTP.Checked() && leer(edtFTPExportFileName.Text())) {
          text = "Bitte geben Sie einen Dateinamen für FTP an.";
        } else if (rbExportToFTP.Checked() && leer(Verbindung())) {
          text = "Bitte geben Sie eine FTP-Verbindung für den Datenexport an.";
        } else if (!gewaehlt) {
          text = "Bitte wählen Sie mindestens eine Filiale.";
        } else if (!von) {
          text = "Bitte geben Sie die Von-Uhrzeit an.";
        } else if (!bis) {
          text = "Bitte geben Sie die Bis-Uhrzeit an.";
        } else if (*von > *bis) {
          text = "Die Von-Uhrzeit ist größer als die Bis-Uhrzeit.";
        } else if (!rbZeitVonBis.Checked() && !rbAnzahlTage.Checked() && !rbLetzteWoche.Checked()) {
          text = "Bitte wählen Sie einen Zeitraum oder geben Sie die Anzahl Tage ein.";
        } else if (rbZeitVonBis.Checked() && !dvon) {
          text = "Bitte geben Sie das Von-Datum an.";
        } else if (rbZeitVonBis.Checked() && !dbis) {
          text = "Bitte geben Sie das Bis-Datum an.";
        } else if (rbZeitVonBis.Checked() &&
                   std::chrono::sys_days{*dvon} > std::chrono::sys_days{*dbis}) {
          text = "Das Von-Datum ist größer als das Bis-Datum.";
        } else if (rbAnzahlTage.Checked() && (!tage || *tage < 1 || *tage > 3660)) {
          text = "Bitte geben Sie die Anzahl Tage an.";
        }
        if (!text) return true;
        host::Current().Msgs().Show("STANDARD", 994, text, "TfrmFreqMess.Eingaben_Pruefen",
                                    "error");
        return false;
      },
      false);
}

// Resets the result first so that a failed check keeps the form open. The generator is changed
// only after every check passes.
void TfrmFreqMess::btnOkClick() {
  Guarded("TfrmFreqMess.btnOkClick", [&] {
    SetModalResult(TModalResult::mrNone);
    if (!Eingaben_Pruefen()) return;
    DatenVonMaske();
    SetModalResult(TModalResult::mrOk);
  });
}

// Unlike OK, this copies the form into the generator before checking. Entries that fail the checks
// therefore still reach the generator; only the save dialog is skipped.
void TfrmFreqMess::btnSpeichernClick() {
  Guarded("TfrmFreqMess.btnSpeichernClick", [&] {
    DatenVonMaske();
    if (Eingaben_Pruefen()) FFreqMess->Speichern_Dialog();
  });
}

// The form is refilled from the generator after the load dialog, whatever that dialog's outcome.
void TfrmFreqMess::btnLadenClick() {
  Guarded("TfrmFreqMess.btnLadenClick", [&] {
    FFreqMess->Laden_Dialog();
    DatenZuMaske();
  });
}

void TfrmFreqMess::btnLoeschenClick() {
  Guarded("TfrmFreqMess.btnLoeschenClick", [&] { FFreqMess->Config_Delete_Dialog(); });
}

// The dialog starts from the current caption, and the caption changes only when the dialog is
// confirmed.
void TfrmFreqMess::btnFTPFileExportClick() {
  Guarded("TfrmFreqMess.btnFTPFileExportClick", [&] {
    platform::TdlgINETVerbindung dlg;
    dlg.SetVerbindung(Verbindung());
    if (dlg.Execute()) btnFTPFileExport.SetCaption(dlg.Verbindung());
  });
}

// The save dialog is prefilled with the trimmed current name and offers only .csv files.
void TfrmFreqMess::btnDateinameClick() {
  Guarded("TfrmFreqMess.btnDateinameClick", [&] {
    platform::TdlgSpeichern dlg;
    dlg.Titel = "Bitte wählen Sie den Dateinamen...";
    dlg.Filter = "CSV-Dateien (*.csv)|*.csv";
    dlg.DefaultExt = "csv";
    dlg.Dateiname = std::string(platform::Trim(dspDateiname.Text()));
    if (dlg.Execute()) dspDateiname.SetText(dlg.Dateiname);
  });
}

// The field keeps its text unless the calendar dialog is confirmed.
void TfrmFreqMess::Datum_Einstellen(platform::TDateEdit& feld) {
  Guarded("TfrmFreqMess.Datum_Einstellen", [&] {
    platform::TdlgDatum dlg;
    dlg.Datum = feld.Text();
    if (dlg.Execute()) feld.SetText(dlg.Datum);
  });
}

}  // namespace vela::generators
