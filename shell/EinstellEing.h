// TfrmEinstEingabe: the dialog in which the user chooses the generators the main window offers
// (a check list of every registered generator of the mode), and from which a generator's
// settings are opened (double click). The checked set is stored as the default configuration
// at (context, "MDEEINST", "VODOVE") for the exporter and (context, "MDEEINST", "MDEIMP") for
// the importer, one line "<scheduler name>=1" per checked generator.
#pragma once

#include <string>

#include "framework/ConfigStoreComponent.h"
#include "framework/Registry.h"
#include "framework/SettingsList.h"
#include "framework/Types.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::shell {

class TfrmEinstEingabe : public platform::TForm {
 public:
  TfrmEinstEingabe();            // FormCreate
  ~TfrmEinstEingabe() override;  // FormDestroy

  // Set by the main window before Einstellungen_Laden.
  framework::TProgrammModus FProgrammModus = framework::TProgrammModus::pmExport;

  // Rebuilds the list from the registry and checks what the store holds.
  void Einstellungen_Laden();
  // Calls proc for each checked entry in list order.
  void EnumVODOve(const framework::TEnumVODOveeratorProc& proc);
  int CheckZahl() const;
  void Aktivitaet_Knoepfe();
  // The classes of the selected entry; nullptrs when none is selected.
  void SelektierteKlassen(const framework::TVODOveeratorClass*& cls,
                          const framework::TVODOveeratorEditClass*& edit_cls) const;

  // Handlers.
  void FormShow();
  void FormResize();
  void sbtnAbbrechenClick();
  void sbtnFuellenClick();
  void sbtnLeerenClick();
  void sbtnOkClick();
  void sclbVODOvesClickCheck();
  void sclbVODOvesClick();
  void sclbVODOvesDblClick();
  void fmsConfigRestoreEnd();
  void fmsConfigStoreStart();

  // Components.
  platform::TPanel spnlHintergrund{this, "spnlHintergrund"};
  platform::TAction actAbbrechen{"actAbbrechen", "Abbrechen"};
  platform::TAction actAlles{"actAlles", "Alle anwählen"};
  platform::TAction actBearbeiten{"actBearbeiten", "Bearbeiten"};
  platform::TAction actLeeren{"actLeeren", "Alle abwählen"};
  platform::TAction actOk{"actOk", "OK"};
  platform::TMainMenu MainMenu{this, "MainMenu"};
  platform::TMenuItem mnuHaupt{&MainMenu, "mnuHaupt", "Auswahl"};
  platform::TMenuItem Abbrechen1{&mnuHaupt, "Abbrechen1"};
  platform::TMenuItem Alleanwhlen1{&mnuHaupt, "Alleanwhlen1"};
  platform::TMenuItem Alleabwhlen1{&mnuHaupt, "Alleabwhlen1"};
  platform::TMenuItem itmBearbeiten{&mnuHaupt, "itmBearbeiten"};
  platform::TMenuItem N1{&mnuHaupt, "N1", "-"};
  platform::TMenuItem itmOK{&mnuHaupt, "itmOK"};
  platform::TPanel spnlUeberschrift{&spnlHintergrund, "spnlUeberschrift"};
  platform::TLabel pnlHeadBG{&spnlUeberschrift, "pnlHeadBG"};
  platform::TPanel spnlListe{&spnlHintergrund, "spnlListe"};
  platform::TPanel pnlFunktionsBtns{&spnlListe, "pnlFunktionsBtns"};
  platform::TButton btnBearbeiten{&pnlFunktionsBtns, "btnBearbeiten"};
  platform::TButton sbtnLeeren{&pnlFunktionsBtns, "sbtnLeeren"};
  platform::TButton sbtnFuellen{&pnlFunktionsBtns, "sbtnFuellen"};
  platform::TCheckListBox sclbVODOves{&spnlListe, "sclbVODOves"};
  platform::TPanel spnlButtons{&spnlHintergrund, "spnlButtons"};
  platform::TPanel pnlBtnBG{&spnlButtons, "pnlBtnBG"};
  platform::TButton sbtnAbbrechen{&pnlBtnBG, "sbtnAbbrechen"};
  platform::TButton sbtnOk{&pnlBtnBG, "sbtnOk"};
  framework::SettingsList strConfig;
  framework::TConfigStoreComponent fmsConfig{strConfig};

 private:
  void VODOveListe_Leeren();
  void VerarbeiteVODOve(const framework::TVODOveeratorClass& cls,
                        const framework::TVODOveeratorEditClass* edit_cls);
  const framework::TVODOveRegInfo* Info(size_t index) const;
  const char* StoreEntry() const;
};

}  // namespace vela::shell
