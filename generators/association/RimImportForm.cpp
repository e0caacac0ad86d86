/*
 * Implements the association import's settings form. Building the form fills the import kinds, the
 * associations and the main groups read from the host, then wires the buttons. The form edits a
 * TRIMImport it does not own. DatenZuMaske copies the generator's settings into the controls, and
 * DatenVonMaske copies them back only after TestData has run the import's own folder check on a
 * throwaway probe. The config buttons pass through to the generator's load, save and delete
 * dialogs and refresh one side or the other around them.
 */
#include "generators/association/RimImportForm.h"

#include <filesystem>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;

// ---- settings form ----

TfrmRIMImport::TfrmRIMImport() : TForm("frmRIMImport", "Einstellungen RIM-Import") {
  FormCreate();
}

TfrmRIMImport::~TfrmRIMImport() {
  FormDestroy();
}

void TfrmRIMImport::FormCreate() {
  Guarded("TfrmRIMImport.FormCreate", [&] {
    SetSetupName(Name());
    pnlBackground.SetGrow(true);
    pnlFolder.SetLayout(platform::TLayout::Row);
    pnlFolderWeb.SetLayout(platform::TLayout::Row);
    pnlButtons.SetLayout(platform::TLayout::Row);
    btnOK.SetDefault(true);
    btnCancel.SetCancel(true);

    // Until SeTRIMImporter gives a generator, DatenZuMaske and DatenVonMaske do nothing and the
    // controls keep these defaults.
    FRIMImporter = nullptr;
    rbtImportFromDisk.SetChecked(true);
    lblFolder.SetCaption("");
    // Items are added in the enum's order, because Importart_Einstellen uses the enum value as the
    // item index and DatenVonMaske maps index 1 back to riaMarken.
    for (auto art : {TVELA_RIM_ImportArt::riaKategorien, TVELA_RIM_ImportArt::riaMarken}) {
      rgrpArtImport.AddItem(ImportArtName(art));
    }
    rgrpArtImport.SetItemIndex(0);
    // The same rule holds for the associations: the combo index is the enum value, so
    // AlleVerbaende() must list them in enum order.
    for (TORB_RIMVerband v : AlleVerbaende()) cmbVerbaende.AddItem(VerbandName(v));
    cmbVerbaende.SetItemIndex(0);
    auto rd = host::Current().Data().MainGroups();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      // Keys and captions are pushed together, so index i of FHauptgruppen and of the radio items
      // names the same group. A group without a name shows its key.
      FHauptgruppen.push_back(rd->Current().key);
      rgrpHauptgruppe.AddItem(rd->Current().name.empty() ? rd->Current().key : rd->Current().name);
    }
    rd->Close();
    // With no groups from the host, -1 leaves nothing selected, and DatenVonMaske then stores an
    // empty key.
    rgrpHauptgruppe.SetItemIndex(FHauptgruppen.empty() ? -1 : 0);
  });

  btnOK.OnClick = [this] { btnOKClick(); };
  btnCancel.OnClick = [this] { btnCancelClick(); };
  btnConfigLoad.OnClick = [this] { btnConfigLoadClick(); };
  btnConfigSave.OnClick = [this] { btnConfigSaveClick(); };
  btnConfigDelete.OnClick = [this] { btnConfigDeleteClick(); };
  spbDirectory.OnClick = [this] { spbDirectoryClick(&spbDirectory); };
  spbDirectoryWeb.OnClick = [this] { spbDirectoryClick(&spbDirectoryWeb); };
}

void TfrmRIMImport::FormDestroy() {
  Guarded("TfrmRIMImport.FormDestroy", [&] {
    FHauptgruppen.clear();
    rgrpHauptgruppe.ClearItems();
    cmbVerbaende.ClearItems();
    rgrpArtImport.ClearItems();
  });
}

void TfrmRIMImport::SeTRIMImporter(TRIMImport* value) {
  FRIMImporter = value;
  // Passing null detaches the generator but leaves the controls showing the last values.
  if (FRIMImporter) DatenZuMaske();
}

void TfrmRIMImport::DatenZuMaske() {
  Guarded("TfrmRIMImport.DatenZuMaske", [&] {
    if (!FRIMImporter) return;
    rbtImportFromDisk.SetChecked(FRIMImporter->RIMLokal());
    rbtImportFromFTP.SetChecked(!FRIMImporter->RIMLokal());
    lblFolder.SetCaption(FRIMImporter->LokVerzeichnis());
    lblFolderWeb.SetCaption(FRIMImporter->DownloadVerz());
    Importart_Einstellen(FRIMImporter->ImportArt());
    Verband_Einstellen(FRIMImporter->Verband());
    Hauptgruppe_Einstellen(FRIMImporter->Hauptgruppe());
  });
}

void TfrmRIMImport::DatenVonMaske() {
  Guarded("TfrmRIMImport.DatenVonMaske", [&] {
    if (!FRIMImporter) return;
    FRIMImporter->SetRIMLokal(rbtImportFromDisk.Checked());
    FRIMImporter->SetLokVerzeichnis(lblFolder.Caption());
    FRIMImporter->SetDownloadVerz(lblFolderWeb.Caption());
    // Index 1 means brands. Any other index, including -1 for no selection, stores categories.
    FRIMImporter->SetImportArt(rgrpArtImport.ItemIndex() == 1 ? TVELA_RIM_ImportArt::riaMarken
                                                              : TVELA_RIM_ImportArt::riaKategorien);
    const int v = cmbVerbaende.ItemIndex();
    // An index outside the list, for example -1 with nothing selected, falls back to rimANWR.
    FRIMImporter->SetVerband(v >= 0 && static_cast<size_t>(v) < AlleVerbaende().size()
                                 ? AlleVerbaende()[static_cast<size_t>(v)]
                                 : TORB_RIMVerband::rimANWR);
    const int h = rgrpHauptgruppe.ItemIndex();
    FRIMImporter->SetHauptgruppe(h >= 0 && static_cast<size_t>(h) < FHauptgruppen.size()
                                     ? FHauptgruppen[static_cast<size_t>(h)]
                                     : std::string());
  });
}

void TfrmRIMImport::Importart_Einstellen(TVELA_RIM_ImportArt art) {
  rgrpArtImport.SetItemIndex(static_cast<int>(art));
}

void TfrmRIMImport::Verband_Einstellen(TORB_RIMVerband verband) {
  cmbVerbaende.SetItemIndex(static_cast<int>(verband));
}

void TfrmRIMImport::Hauptgruppe_Einstellen(const std::string& value) {
  for (size_t i = 0; i < FHauptgruppen.size(); ++i) {
    // Comparing the caption as well lets a setting that holds the name find its group, so 'Textil'
    // selects index 1 just as the key '2' does.
    if (FHauptgruppen[i] == value || rgrpHauptgruppe.Items()[i] == value) {
      rgrpHauptgruppe.SetItemIndex(static_cast<int>(i));
      return;
    }
  }
}

bool TfrmRIMImport::TestData() {
  return Guarded(
      "TfrmRIMImport.TestData",
      [&] {
        // The probe carries only the three folder settings, so the check sees what the controls
        // show without touching the edited generator.
        TRIMImport probe;
        probe.SetRIMLokal(rbtImportFromDisk.Checked());
        probe.SetLokVerzeichnis(lblFolder.Caption());
        probe.SetDownloadVerz(lblFolderWeb.Caption());
        std::string text;
        const int n = probe.Pruefe(&text);
        // Pruefe returns 0 when the folders pass. Otherwise it returns an error number, which ends
        // the message, for example 'Download-Verzeichnis leer (1011)'.
        if (n == 0) return true;
        platform::MessageDlg("RIM-Import", text + " (" + std::to_string(n) + ")",
                             platform::TMsgDlgType::mtError);
        return false;
      },
      false);
}

void TfrmRIMImport::btnOKClick() {
  Guarded("TfrmRIMImport.btnOKClick", [&] {
    // The check runs before anything is copied. A refused OK therefore leaves both the generator
    // and the modal result untouched, and the form stays open.
    if (!TestData()) return;
    DatenVonMaske();
    SetModalResult(TModalResult::mrOk);
  });
}

void TfrmRIMImport::btnCancelClick() {
  Guarded("TfrmRIMImport.btnCancelClick", [&] { SetModalResult(TModalResult::mrCancel); });
}

void TfrmRIMImport::btnConfigLoadClick() {
  Guarded("TfrmRIMImport.btnConfigLoadClick", [&] {
    if (!FRIMImporter) return;
    // The dialog may replace the generator's settings, so they are copied back into the controls
    // afterwards.
    FRIMImporter->Config_Load_Dialog();
    DatenZuMaske();
  });
}

void TfrmRIMImport::btnConfigSaveClick() {
  Guarded("TfrmRIMImport.btnConfigSaveClick", [&] {
    // The controls are copied into the generator first, so the stored configuration is the one on
    // screen. A failing check stops before either step.
    if (!FRIMImporter || !TestData()) return;
    DatenVonMaske();
    FRIMImporter->Config_Save_Dialog();
  });
}

void TfrmRIMImport::btnConfigDeleteClick() {
  Guarded("TfrmRIMImport.btnConfigDeleteClick", [&] {
    if (FRIMImporter) FRIMImporter->Config_Delete_Dialog();
  });
}

void TfrmRIMImport::spbDirectoryClick(platform::TControl* sender) {
  Guarded("TfrmRIMImport.spbDirectoryClick", [&] {
    // Any sender other than spbDirectory targets the web folder label.
    platform::TLabel& ziel = sender == &spbDirectory ? lblFolder : lblFolderWeb;
    std::optional<std::string> gewaehlt;
    // When set, OnWaehle replaces the dialog. An empty result, like a cancelled dialog, keeps the
    // caption.
    if (OnWaehle) {
      gewaehlt = OnWaehle("Verzeichnis wählen", ziel.Caption());
    } else {
      platform::TdlgVerzeichnis dlg;
      dlg.Start = ziel.Caption();
      if (dlg.Execute()) gewaehlt = dlg.Verzeichnis().string();
    }
    if (gewaehlt) ziel.SetCaption(*gewaehlt);
  });
}

}  // namespace vela::generators
