// TfrmRIMImport: the settings form of the association import. Setting the generator
// (SeTRIMImporter) copies its settings into the controls (DatenZuMaske); OK and the save button
// act only when the folders pass the import's check, and copy the controls back (DatenVonMaske).
// The main groups are shown by name; the setting holds the group's key.
//
//   TfrmRIMImport f;
//   f.SeTRIMImporter(&generator);
//   f.ShowModal();
//
// The two folder buttons open the suite's folder chooser (TdlgVerzeichnis, "Verzeichnis wählen").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "generators/association/RimImport.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

class TfrmRIMImport : public platform::TForm {
 public:
  TfrmRIMImport();
  ~TfrmRIMImport() override;

  TRIMImport* RIMImporter() const { return FRIMImporter; }
  void SeTRIMImporter(TRIMImport* value);

  void DatenZuMaske();
  void DatenVonMaske();
  // Whether the folders of the controls pass the import's check (a message box tells why not).
  bool TestData();
  void Importart_Einstellen(TVELA_RIM_ImportArt art);
  void Verband_Einstellen(TORB_RIMVerband verband);
  // Selects the main group whose key or name equals the value; nothing changes when none does.
  void Hauptgruppe_Einstellen(const std::string& value);
  // The keys of the main groups, in the order of rgrpHauptgruppe's items.
  const std::vector<std::string>& HauptgruppenSchluessel() const { return FHauptgruppen; }

  platform::TPanel pnlBackground{this, "pnlBackground"};
  platform::TPanel grpQuelle{&pnlBackground, "grpQuelle", "Herkunft der Daten"};
  platform::TRadioButton rbtImportFromDisk{&grpQuelle, "rbtImportFromDisk",
                                           "Aus lokalem Verzeichnis importieren"};
  platform::TPanel pnlFolder{&grpQuelle, "pnlFolder"};
  platform::TLabel lblFolder{&pnlFolder, "lblFolder"};
  platform::TButton spbDirectory{&pnlFolder, "spbDirectory", "..."};
  platform::TRadioButton rbtImportFromFTP{&grpQuelle, "rbtImportFromFTP",
                                          "Vom RIM-Webservice laden"};
  platform::TPanel pnlFolderWeb{&grpQuelle, "pnlFolderWeb"};
  platform::TLabel lblFolderWeb{&pnlFolderWeb, "lblFolderWeb"};
  platform::TButton spbDirectoryWeb{&pnlFolderWeb, "spbDirectoryWeb", "..."};
  platform::TRadioGroup rgrpArtImport{&pnlBackground, "rgrpArtImport", "Importart"};
  platform::TPanel pnlVerband{&pnlBackground, "pnlVerband", "Verband"};
  platform::TComboBox cmbVerbaende{&pnlVerband, "cmbVerbaende"};
  platform::TRadioGroup rgrpHauptgruppe{&pnlBackground, "rgrpHauptgruppe", "Hauptgruppe"};
  platform::TPanel pnlButtons{&pnlBackground, "pnlButtons"};
  platform::TButton btnConfigLoad{&pnlButtons, "btnConfigLoad", "Laden"};
  platform::TButton btnConfigSave{&pnlButtons, "btnConfigSave", "Speichern"};
  platform::TButton btnConfigDelete{&pnlButtons, "btnConfigDelete", "Löschen"};
  platform::TButton btnOK{&pnlButtons, "btnOK", "OK"};
  platform::TButton btnCancel{&pnlButtons, "btnCancel", "Abbrechen"};

  // Handlers (public so that the form can be driven as the user would).
  void btnOKClick();
  void btnCancelClick();
  void btnConfigLoadClick();
  void btnConfigSaveClick();
  void btnConfigDeleteClick();
  void spbDirectoryClick(platform::TControl* sender);

  // Replaces the folder dialog (tests): given the title and the folder shown, the choice.
  std::function<std::optional<std::string>(const std::string&, const std::string&)> OnWaehle;

 private:
  void FormCreate();
  void FormDestroy();

  TRIMImport* FRIMImporter = nullptr;
  std::vector<std::string> FHauptgruppen;
};

}  // namespace vela::generators
