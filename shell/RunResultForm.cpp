/*
 * Builds the result dialog of one run from a RunResult. It shows a headline for the status, the
 * duration and the record count, a grid of the files with their sizes, download links for the
 * offered files, a grid of warnings and errors, and an OK button. The constructor fills all of it
 * once. The form keeps only the status, which WriteState adds to the form's state as the dialog
 * type and the status text.
 */
#include "shell/RunResultForm.h"

#include "platform/Dialogs.h"

namespace vela::shell {

namespace {

std::string StatusHeadline(RunStatus status) {
  switch (status) {
    case RunStatus::kDone:
      return "Fertig";
    case RunStatus::kDoneWithWarnings:
      return "Fertig mit Warnungen";
    case RunStatus::kCancelled:
      return "Abgebrochen";
    case RunStatus::kFailed:
      break;
  }
  // kFailed and any value outside the enum get "Fehlgeschlagen".
  return "Fehlgeschlagen";
}

// The look the display gives the dialog, as it does for message boxes.
const char* DialogType(RunStatus status) {
  switch (status) {
    case RunStatus::kDone:
      return "information";
    case RunStatus::kDoneWithWarnings:
    case RunStatus::kCancelled:
      return "warning";
    case RunStatus::kFailed:
      break;
  }
  // Done reads as information, warnings and cancellation as warning, and failed or any other value
  // as error.
  return "error";
}

}  // namespace

TfrmErgebnis::TfrmErgebnis(const std::string& generator, const RunResult& result)
    : TForm("frmErgebnis", "Ergebnis: " + generator), status_(result.status) {
  platform::ApplyFormSetup(*this, Name());
  SetClientSize(760, 0);
  lblStatus.SetCaption(StatusHeadline(result.status));
  lblDauer.SetCaption("Dauer " + platform::FormatElapsed(result.duration) + ", " +
                      std::to_string(result.records) + " Sätze");

  grdDateien.SetFixedRows(1);
  // One extra row for the fixed header row. With no files the grid holds only the header and is
  // hidden, and the label shows instead.
  grdDateien.SetSize(2, static_cast<int>(result.files.size()) + 1);
  grdDateien.SetCell(0, 0, "Datei");
  grdDateien.SetCell(1, 0, "Größe");
  for (size_t i = 0; i < result.files.size(); ++i) {
    grdDateien.SetCell(0, static_cast<int>(i) + 1, result.files[i].path);
    grdDateien.SetCell(1, static_cast<int>(i) + 1, SizeText(result.files[i].size));
  }
  grdDateien.SetVisible(!result.files.empty());
  lblKeineDateien.SetVisible(result.files.empty());

  for (size_t i = 0; i < result.downloads.size(); ++i) {
    // Links are named from lnkDatei1 on, parented to the download panel and owned by lnkDateien.
    auto link = std::make_unique<platform::TDownloadLink>(&pnlHerunterladen,
                                                          "lnkDatei" + std::to_string(i + 1));
    link->SetFile(result.downloads[i]);
    link->SetHint(result.downloads[i].string());
    lnkDateien.push_back(std::move(link));
  }
  // The panel shows only when the generator offered at least one file.
  pnlHerunterladen.SetVisible(!lnkDateien.empty());

  grdMeldungen.SetFixedRows(1);
  // Three columns: level, text and the operation the note came from.
  grdMeldungen.SetSize(3, static_cast<int>(result.notes.size()) + 1);
  grdMeldungen.SetCell(0, 0, "Art");
  grdMeldungen.SetCell(1, 0, "Meldung");
  grdMeldungen.SetCell(2, 0, "Stelle");
  for (size_t i = 0; i < result.notes.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grdMeldungen.SetCell(0, row, LevelText(result.notes[i].level));
    grdMeldungen.SetCell(1, row, result.notes[i].text);
    grdMeldungen.SetCell(2, row, result.notes[i].operation);
  }
  grdMeldungen.SetVisible(!result.notes.empty());
  lblKeineMeldungen.SetVisible(result.notes.empty());

  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  // OK is both the default and the cancel button, so either key closes the dialog with mrOk.
  btnOk.SetCancel(true);
  btnOk.OnClick = [this] { SetModalResult(platform::TModalResult::mrOk); };
}

void TfrmErgebnis::WriteState(platform::Json& out) const {
  TForm::WriteState(out);
  // status_ is kept because the form does not hold the result itself.
  out["dialogType"] = DialogType(status_);
  out["status"] = RunStatusText(status_);
}

}  // namespace vela::shell
