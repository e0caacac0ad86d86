/*
 * Implements the generator selection dialog as a check list whose item objects each hold the
 * registered class pair and the scheduler name. Einstellungen_Laden rebuilds the list from the
 * registry for the current mode, points the store at the mode's entry and loads it. The restore
 * handler then sets one mark per item from the stored lines. OK writes the marks back through the
 * store handler and reloads; Cancel and the frame's close button only reload, which drops unsaved
 * marks. Every change of marks or selection recomputes which actions are enabled.
 */
#include "shell/EinstellEing.h"

#include <any>
#include <memory>

#include "framework/Guarded.h"
#include "framework/VODOveerator.h"
#include "framework/VODOveeratorEdit.h"
#include "host/Host.h"

namespace vela::shell {

using framework::Guarded;
using framework::TProgrammModus;

namespace {

// The object of a list entry: the registered pair and the kind's scheduler name.
struct Entry {
  // Entry is stored in the check list as a std::any, so readers use any_cast and get null for an
  // item holding anything else.
  framework::TVODOveRegInfo info;
  std::string planer_name;
};

// Only the space character is removed, not tabs; " mde daude" becomes "mdedaude".
std::string WithoutBlanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

TfrmEinstEingabe::TfrmEinstEingabe() : TForm("frmEinstEingabe", "Auswahl der Daten-Generatoren") {
  Guarded("TfrmEinstEingabe.FormCreate", [&] {
    FProgrammModus = TProgrammModus::pmExport;
    platform::ApplyFormSetup(*this, Name());
    // The third part is replaced by StoreEntry() before each load and save, so this value only
    // stands until the first Einstellungen_Laden.
    fmsConfig.SetAddress({host::Current().Context().ContextText(), "MDEEINST", "VODOVE"});
  });
  fmsConfig.OnRestoreEnd = [this] { fmsConfigRestoreEnd(); };
  fmsConfig.OnStoreStart = [this] { fmsConfigStoreStart(); };

  actAbbrechen.OnExecute = [this] { sbtnAbbrechenClick(); };
  actAlles.OnExecute = [this] { sbtnFuellenClick(); };
  actLeeren.OnExecute = [this] { sbtnLeerenClick(); };
  actBearbeiten.OnExecute = [this] { sclbVODOvesDblClick(); };
  actOk.OnExecute = [this] { sbtnOkClick(); };
  actAbbrechen.Link(sbtnAbbrechen);
  actAbbrechen.Link(Abbrechen1);
  actAlles.Link(sbtnFuellen);
  actAlles.Link(Alleanwhlen1);
  actLeeren.Link(sbtnLeeren);
  actLeeren.Link(Alleabwhlen1);
  actBearbeiten.Link(btnBearbeiten);
  actBearbeiten.Link(itmBearbeiten);
  actOk.Link(sbtnOk);
  actOk.Link(itmOK);
  sbtnOk.SetDefault(true);
  sbtnAbbrechen.SetCancel(true);

  spnlHintergrund.SetGrow(true);
  spnlListe.SetGrow(true);
  spnlListe.SetLayout(platform::TLayout::Row);
  sclbVODOves.SetGrow(true);
  spnlButtons.SetLayout(platform::TLayout::Row);
  pnlBtnBG.SetLayout(platform::TLayout::Row);

  sclbVODOves.OnClickCheck = [this] { sclbVODOvesClickCheck(); };
  sclbVODOves.OnClick = [this] { sclbVODOvesClick(); };
  sclbVODOves.OnDblClick = [this] { sclbVODOvesDblClick(); };
  OnShow = [this] { FormShow(); };
  OnResize = [this] { FormResize(); };
  // Closing the window frame is the cancel button: the unsaved marks are discarded.
  OnCloseQuery = [this] {
    sbtnAbbrechenClick();
    return false;
  };
}

TfrmEinstEingabe::~TfrmEinstEingabe() {
  Guarded("TfrmEinstEingabe.FormDestroy", [&] {
    VODOveListe_Leeren();
    // The trace is only written when a host is current, so the form can be destroyed after the
    // host is gone.
    if (host::HasCurrent()) {
      host::Current().Errors().Add(host::LogLevel::Trace, "TfrmEinstEingabe.FormDestroy", "", "");
    }
  });
}

const char* TfrmEinstEingabe::StoreEntry() const {
  // Every mode other than pmImport, including pmExport, uses the exporter's entry.
  return FProgrammModus == TProgrammModus::pmImport ? "MDEIMP" : "VODOVE";
}

void TfrmEinstEingabe::VODOveListe_Leeren() {
  sclbVODOves.ClearItems();
}

void TfrmEinstEingabe::VerarbeiteVODOve(const framework::TVODOveeratorClass& cls,
                                        const framework::TVODOveeratorEditClass* edit_cls) {
  Guarded("TfrmEinstEingabe.VerarbeiteVODOve", [&] {
    const host::KindInfo info = cls.KindInfo();
    // The text shown is caption plus scheduler name, for example "Frequenzmessung (FREQMESS)"; the
    // Entry keeps the name for matching stored lines.
    sclbVODOves.AddItem(info.display_caption + " (" + info.scheduler_name + ")",
                        Entry{{&cls, edit_cls}, info.scheduler_name});
  });
}

void TfrmEinstEingabe::Einstellungen_Laden() {
  Guarded("TfrmEinstEingabe.Einstellungen_Laden", [&] {
    // The old items are cleared first so a second load does not append duplicates.
    VODOveListe_Leeren();
    const bool import = FProgrammModus == TProgrammModus::pmImport;
    framework::EnumVODOveerators(import, [this](const framework::TVODOveeratorClass& cls,
                                                const framework::TVODOveeratorEditClass* edit_cls) {
      VerarbeiteVODOve(cls, edit_cls);
    });
    host::StoreAddress at = fmsConfig.Address();
    // The entry must be switched before LoadDefault, otherwise an importer dialog would read the
    // exporter's set.
    at.entry = StoreEntry();
    fmsConfig.SetAddress(at);
    const char* title = import ? "Auswahl der Daten-Importer" : "Auswahl der Daten-Generatoren";
    pnlHeadBG.SetCaption(title);
    SetCaption(title);
    // Runs after the list is filled: the restore handler only marks items that already exist.
    fmsConfig.LoadDefault();
  });
}

void TfrmEinstEingabe::fmsConfigRestoreEnd() {
  Guarded("TfrmEinstEingabe.fmsConfigRestoreEnd", [&] {
    // Each item starts unchecked and takes its mark from the first stored line whose name matches;
    // later lines with the same name are ignored because of the break.
    for (size_t i = 0; i < sclbVODOves.Count(); ++i) {
      const Entry* e = std::any_cast<Entry>(&sclbVODOves.Object(i));
      bool checked = false;
      for (const std::string& line : strConfig.Lines()) {
        const std::optional<std::string_view> name = framework::SettingsList::NameOf(line);
        // Lines without a name and items without an Entry leave the mark false.
        if (!name || !e) continue;
        // Blanks are stripped only from the stored name, and both sides go through
        // host::ConfigName; "MDEDAUDE =1" matches the entry MDEDAUDE.
        if (host::ConfigName(WithoutBlanks(*name)) == host::ConfigName(e->planer_name)) {
          // Only the exact value "1" checks, so "0", "true" and " 1" all leave the item unchecked.
          checked = framework::SettingsList::ValueOf(line) == "1";
          break;
        }
      }
      sclbVODOves.SetChecked(i, checked);
    }
  });
}

void TfrmEinstEingabe::fmsConfigStoreStart() {
  Guarded("TfrmEinstEingabe.fmsConfigStoreStart", [&] {
    // The lines are rebuilt from scratch and unchecked entries are left out rather than written as
    // "=0"; checks on items 0 and 2 give "FREQMESS=1" then "WEBSHOP=1", in list order.
    strConfig.Clear();
    for (size_t i = 0; i < sclbVODOves.Count(); ++i) {
      const Entry* e = std::any_cast<Entry>(&sclbVODOves.Object(i));
      if (e && sclbVODOves.Checked(i)) strConfig.Add(e->planer_name + "=1");
    }
  });
}

void TfrmEinstEingabe::sbtnOkClick() {
  Guarded("TfrmEinstEingabe.sbtnOkClick", [&] {
    host::StoreAddress at = fmsConfig.Address();
    // The entry is set again so the save goes to the current mode's place and never to the other
    // mode's.
    at.entry = StoreEntry();
    fmsConfig.SetAddress(at);
    fmsConfig.SaveDefault();
    // Reloading after the save makes the marks show exactly what was stored.
    Einstellungen_Laden();
    SetModalResult(platform::TModalResult::mrOk);
  });
}

void TfrmEinstEingabe::sbtnAbbrechenClick() {
  Guarded("TfrmEinstEingabe.sbtnAbbrechenClick", [&] {
    // Reloading from the store discards every mark changed since the dialog opened.
    Einstellungen_Laden();
    SetModalResult(platform::TModalResult::mrCancel);
  });
}

void TfrmEinstEingabe::sbtnFuellenClick() {
  Guarded("TfrmEinstEingabe.sbtnFuellenClick", [&] {
    for (size_t i = 0; i < sclbVODOves.Count(); ++i) sclbVODOves.SetChecked(i, true);
    // The enabled state is recomputed because the number of marks changed.
    Aktivitaet_Knoepfe();
  });
}

void TfrmEinstEingabe::sbtnLeerenClick() {
  Guarded("TfrmEinstEingabe.sbtnLeerenClick", [&] {
    for (size_t i = 0; i < sclbVODOves.Count(); ++i) sclbVODOves.SetChecked(i, false);
    Aktivitaet_Knoepfe();
  });
}

void TfrmEinstEingabe::FormShow() {
  Aktivitaet_Knoepfe();
}

void TfrmEinstEingabe::FormResize() {
  // The page lays the background panel out with its margin of 4 on every side.
}

void TfrmEinstEingabe::sclbVODOvesClick() {
  Aktivitaet_Knoepfe();
}

void TfrmEinstEingabe::sclbVODOvesClickCheck() {
  Aktivitaet_Knoepfe();
}

int TfrmEinstEingabe::CheckZahl() const {
  int n = 0;
  for (size_t i = 0; i < sclbVODOves.Count(); ++i) n += sclbVODOves.Checked(i) ? 1 : 0;
  return n;
}

void TfrmEinstEingabe::Aktivitaet_Knoepfe() {
  Guarded("TfrmEinstEingabe.Aktivitaet_Knoepfe", [&] {
    const int n = CheckZahl();
    // With 3 items and 3 checked, 3 < 3 is false and "select all" is disabled; one unchecked item
    // enables it again.
    actAlles.SetEnabled(n < static_cast<int>(sclbVODOves.Count()));
    actLeeren.SetEnabled(n > 0);
    const framework::TVODOveeratorClass* cls = nullptr;
    const framework::TVODOveeratorEditClass* edit_cls = nullptr;
    SelektierteKlassen(cls, edit_cls);
    // Editing needs an editor class; entries registered without one keep the action disabled.
    actBearbeiten.SetEnabled(edit_cls != nullptr);
  });
}

const framework::TVODOveRegInfo* TfrmEinstEingabe::Info(size_t index) const {
  const Entry* e = std::any_cast<Entry>(&sclbVODOves.Object(index));
  return e ? &e->info : nullptr;
}

void TfrmEinstEingabe::SelektierteKlassen(
    const framework::TVODOveeratorClass*& cls,
    const framework::TVODOveeratorEditClass*& edit_cls) const {
  cls = nullptr;
  edit_cls = nullptr;
  // ItemIndex is negative when nothing is selected, which leaves both outputs null.
  if (sclbVODOves.ItemIndex() < 0) return;
  if (const framework::TVODOveRegInfo* info = Info(sclbVODOves.ItemIndex())) {
    cls = info->TypKlasse;
    edit_cls = info->EditTypKlasse;
  }
}

void TfrmEinstEingabe::EnumVODOve(const framework::TEnumVODOveeratorProc& proc) {
  Guarded("TfrmEinstEingabe.EnumVODOve", [&] {
    for (size_t i = 0; i < sclbVODOves.Count(); ++i) {
      const framework::TVODOveRegInfo* info = Info(i);
      // Unchecked items and items without an Entry are skipped; proc sees the rest in list order.
      if (info && sclbVODOves.Checked(i)) proc(*info->TypKlasse, info->EditTypKlasse);
    }
  });
}

void TfrmEinstEingabe::sclbVODOvesDblClick() {
  Guarded("TfrmEinstEingabe.sclbVODOvesDblClick", [&] {
    const framework::TVODOveeratorClass* cls = nullptr;
    const framework::TVODOveeratorEditClass* edit_cls = nullptr;
    SelektierteKlassen(cls, edit_cls);
    // Without both classes there is nothing to edit, so the double click does nothing.
    if (!cls || !edit_cls) return;
    // Each double click creates a fresh editor and generator, both destroyed when this handler
    // returns.
    std::unique_ptr<framework::TVODOveeratorEdit> editor = edit_cls->create();
    std::unique_ptr<framework::TVODOveerator> generator = cls->create();
    if (!editor || !generator) throw std::runtime_error("Generator oder Editor nicht erzeugt.");
    // The default configuration: the settings dialog never edits a user's named one.
    generator->Init("");
    const bool executed = Guarded(
        "TfrmEinstEingabe.sclbVODOvesDblClick.Execute",
        [&] {
          editor->Execute(*generator);
          return true;
        },
        false);
    // The inner Guarded yields false when Execute throws, so Done is only called after an Execute
    // that returned normally.
    if (executed) generator->Done("");
  });
}

}  // namespace vela::shell
