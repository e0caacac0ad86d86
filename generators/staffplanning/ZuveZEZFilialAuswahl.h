// The till selection of the staff-planning export: which tills (and, through them, branches and
// clients) take part, separately for the working-time file and the sales file.
//
// A selection (TORB_ZuveZEZ_Rechnerauswahl) is a procedure and the sorted list it works on:
// clients ("MA"), included or excluded branches ("FW"/"FB"), included or excluded tills
// ("RW"/"RB"). The pair (TORB_ZuveZEZ_ExportRechnerauswahl) holds the working-time selection, the
// sales selection and whether the first serves both. Both serialise into a multi-part stream
// (host/MultiPartStream.h; layout in docs/multipart-stream.md); a stream that is not exactly what
// they write is refused as a whole and leaves the selections as they were.
//
//   TORB_ZuveZEZ_ExportRechnerauswahl a;
//   a.FAuswahlZeiten.FVorgehen = eraRechnerWhitelist;
//   a.FAuswahlZeiten.AddRechner(11);  // only tills the suite knows
//   if (a.ZeitExportAktiv(11)) ...
//
// TORB_ZuveZEZ_FilialAuswahlFrame edits one selection on a settings form: the procedure in
// cmbVorgehen and, on the page that belongs to it, a check list of tills, branches or clients.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collections/IntKeys.h"
#include "host/MultiPartStream.h"
#include "platform/Controls.h"

namespace vela::generators {

enum TORB_ZuveZEZ_ExpRechAuswahl_Erw : int {
  eraUndefined = 0,         // includes no till
  eraMandant = 1,           // "MA": the tills of the listed clients (all when the list is empty)
  eraFilialWhitelist = 2,   // "FW": the tills of the listed branches
  eraFilialBlacklist = 3,   // "FB": the tills of every other branch
  eraRechnerWhitelist = 4,  // "RW": the listed tills
  eraRechnerBlacklist = 5,  // "RB": every other till
};

// The procedure of a code; eraUndefined for any other text.
TORB_ZuveZEZ_ExpRechAuswahl_Erw StringRep_2_ZuveZEZ_ExpRechAuswahl(std::string_view code);
// The code of a procedure; empty for eraUndefined.
std::string ZuveZEZ_ExpRechAuswahl_2_StringRep(TORB_ZuveZEZ_ExpRechAuswahl_Erw v);

// What membership needs of the suite: the till list and each branch's client key. Read once,
// when a selection first needs it.
struct ZuveZEZRechnerVerzeichnis {
  struct Rechner {
    std::string name;
    int filiale = 0;
    TIntPair mandant;  // (0, 0): unknown
  };
  std::map<int32_t, Rechner> rechner;
  std::map<int32_t, TIntPair> filial_mandant;
  static std::shared_ptr<const ZuveZEZRechnerVerzeichnis> Laden();
};

class TORB_ZuveZEZ_Rechnerauswahl {
 public:
  TORB_ZuveZEZ_Rechnerauswahl() = default;

  // Procedure eraUndefined, every list empty.
  void Clear();
  // Inserts a till the suite's till list knows, in sorted position, once.
  void AddRechner(int32_t ARNr);
  // Whether the till (of branch AFilNr when above 0, else the till's own branch) is included.
  // A failure is logged under "TORB_ZuveZEZ_Rechnerauswahl.IstEnthalten" and answers false.
  bool IstEnthalten(int32_t ARechnerNr, int32_t AFilNr) const;

  // Writes the selection as an inner stream of two parts into the selected part of AMlStream.
  void ToMlStream(host::MultiPartStream& AMlStream) const;
  // Reads the selection from the selected part of AMlStream. Anything but two parts, or an element
  // that is not a number of its list's kind, leaves the selection unchanged and is logged under
  // "TORB_ZuveZEZ_Rechnerauswahl.FromMlStream"; false then.
  bool FromMlStream(host::MultiPartStream& AMlStream);

  // Sorts the procedure's list and drops repeated elements (after a frame filled it).
  void Sortieren();

  TORB_ZuveZEZ_ExpRechAuswahl_Erw FVorgehen = eraUndefined;
  std::vector<int16_t> FFilialListe;
  std::vector<int32_t> FRNrList;
  std::vector<TIntPair> FMandIDListe;

  // The till list to use instead of the suite's (tests of membership without a suite).
  void SetVerzeichnis(std::shared_ptr<const ZuveZEZRechnerVerzeichnis> v) {
    FFiliaTab = std::move(v);
  }

 private:
  // The selection that the selected part of source holds; raises InvalidInput when it holds none.
  static TORB_ZuveZEZ_Rechnerauswahl Lesen(host::MultiPartStream& source);
  // Takes over what was read (an undefined procedure keeps the lists).
  void Uebernehmen(TORB_ZuveZEZ_Rechnerauswahl&& gelesen);
  const ZuveZEZRechnerVerzeichnis& Verzeichnis() const;
  friend class TORB_ZuveZEZ_ExportRechnerauswahl;

  mutable std::shared_ptr<const ZuveZEZRechnerVerzeichnis> FFiliaTab;
};

class TORB_ZuveZEZ_ExportRechnerauswahl {
 public:
  TORB_ZuveZEZ_ExportRechnerauswahl() { Clear(); }

  // Both selections cleared, FGleicheAuswahl off.
  void Clear();
  // The working-time selection with the till's own branch.
  bool ZeitExportAktiv(int32_t ARechnerNr) const;
  // The sales selection (the working-time one when FGleicheAuswahl is set).
  bool UmsatzExportAktiv(int32_t ARechnerNr, int32_t AFilNr) const;

  // One part (FGleicheAuswahl) or two.
  void ToMlStream(host::MultiPartStream& AMlStream) const;
  // All or nothing: false, logged under "TORB_ZuveZEZ_ExportRechnerauswahl.FromMlStream", and the
  // selections unchanged when a part cannot be read.
  bool FromMlStream(host::MultiPartStream& AMlStream);

  // The configuration text (Base64 of the stream's bytes) and back; FromText as FromMlStream, also
  // for text that is not Base64 or not a stream.
  std::string ToText() const;
  bool FromText(std::string_view text);
  // The pair that the text holds, starting from basis; raises InvalidInput (nothing logged) when
  // the text is not Base64 or not such a stream.
  static TORB_ZuveZEZ_ExportRechnerauswahl AusText(std::string_view text,
                                                   const TORB_ZuveZEZ_ExportRechnerauswahl& basis);

  bool FGleicheAuswahl = false;
  TORB_ZuveZEZ_Rechnerauswahl FAuswahlZeiten;
  TORB_ZuveZEZ_Rechnerauswahl FAuswahlUmsaetze;

 private:
  static TORB_ZuveZEZ_ExportRechnerauswahl Lesen(host::MultiPartStream& m,
                                                 const TORB_ZuveZEZ_ExportRechnerauswahl& basis);
};

// The check list of the suite's tills ("0011 Kasse 1 (Filiale 1)"); gives and takes till numbers.
class TRechnerAuswahlView : public platform::TPanel {
 public:
  TRechnerAuswahlView(platform::TControl* parent, std::string name);
  void Laden(const std::vector<int32_t>& ausgewaehlt);
  std::vector<int32_t> Ausgewaehlt() const;
  platform::TCheckListBox clbRechner{this, Name() + ".clbRechner"};
};

// The check list of the suite's branches ("0001 Filiale Mitte"); gives and takes branch numbers.
class TFilialAuswahlView : public platform::TPanel {
 public:
  TFilialAuswahlView(platform::TControl* parent, std::string name);
  void Laden(const std::vector<int16_t>& ausgewaehlt);
  std::vector<int16_t> Ausgewaehlt() const;
  platform::TCheckListBox clbFilialen{this, Name() + ".clbFilialen"};
};

// The check list of the suite's clients ("01 Schuhhaus"); gives and takes client keys.
class TMandantenAuswahlView : public platform::TPanel {
 public:
  TMandantenAuswahlView(platform::TControl* parent, std::string name);
  void Laden(const std::vector<TIntPair>& ausgewaehlt);
  std::vector<TIntPair> Ausgewaehlt() const;
  platform::TCheckListBox clbMandanten{this, Name() + ".clbMandanten"};
};

// The frame's controls are named after the frame ("FilialAuswahlFrame_Umsaetze.cmbVorgehen"), so
// that two frames on one form keep their names apart.
class TORB_ZuveZEZ_FilialAuswahlFrame : public platform::TPanel {
 public:
  TORB_ZuveZEZ_FilialAuswahlFrame(platform::TControl* parent, std::string name);

  // The five procedures in their order, each item's index + 1 being its value.
  void FillComboVorgehen();
  void Rechnerauswahl_2_View(const TORB_ZuveZEZ_Rechnerauswahl& ARechnerauswahl);
  // Rebuilds the selection from what the frame shows (its lists sorted).
  void View_2_Rechnerauswahl(TORB_ZuveZEZ_Rechnerauswahl& ARechnerauswahl);
  // Shows the page of the chosen procedure.
  void cmbVorgehenChange();

  platform::TPanel pnlHintergrund{this, Name() + ".pnlHintergrund"};
  platform::TPanel pnlVorgehen{&pnlHintergrund, Name() + ".pnlVorgehen"};
  platform::TLabel alblVorgehen{&pnlVorgehen, Name() + ".alblVorgehen", "Vorgehen:"};
  platform::TComboBox cmbVorgehen{&pnlVorgehen, Name() + ".cmbVorgehen"};
  platform::TPageControl pgcVorgehen{&pnlHintergrund, Name() + ".pgcVorgehen"};
  platform::TTabSheet tsRechnerList{&pgcVorgehen, Name() + ".tsRechnerList", "Rechner"};
  platform::TTabSheet tsFilialList{&pgcVorgehen, Name() + ".tsFilialList", "Filialen"};
  platform::TTabSheet tsMandant{&pgcVorgehen, Name() + ".tsMandant", "Mandanten"};
  TRechnerAuswahlView RechnerAuswahlView{&tsRechnerList, Name() + ".RechnerAuswahlView"};
  TFilialAuswahlView FilialAuswahlView{&tsFilialList, Name() + ".FilialAuswahlView"};
  TMandantenAuswahlView MandantenAuswahlView{&tsMandant, Name() + ".MandantenAuswahlView"};

 private:
  TORB_ZuveZEZ_ExpRechAuswahl_Erw Gewaehlt() const;
};

}  // namespace vela::generators
