/*
 * Holds the till selection of the staff-planning export: a procedure (client, branch whitelist or
 * blacklist, till whitelist or blacklist) and the sorted list it uses, tested per till by
 * IstEnthalten against a client/branch/till directory read once from the host tables. The pair
 * type keeps one selection for working times and one for sales, or shares the first when
 * FGleicheAuswahl is set. Both serialise into multi-part streams: a selection as a procedure code
 * part and a list part; the pair as one part (shared) or two. The frame and its three check-list
 * views copy a selection to the form and back.
 */
#include "generators/staffplanning/ZuveZEZFilialAuswahl.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "framework/Guarded.h"
#include "host/ConfigStore.h"
#include "host/Error.h"
#include "host/Host.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;

namespace {

// The index is the procedure's enum value and the text is what the saved settings hold; index 0
// stands for no procedure and is never matched when reading.
constexpr const char* kCodes[] = {"", "MA", "FW", "FB", "RW", "RB"};

// The display texts of the procedures 1 to 5, in their order.
constexpr const char* kVorgehenTexte[] = {
    "Mandanten", "Filialen (nur ausgewählte)", "Filialen (alle außer ausgewählten)",
    "Rechner (nur ausgewählte)", "Rechner (alle außer ausgewählten)"};

// Parses as a 64-bit number and then checks the range of T, so "40000" read as int16_t for a
// branch number throws InvalidInput instead of wrapping; text that is no number throws too.
template <class T>
T Zahl(std::string_view text, std::string_view was) {
  const std::optional<int64_t> n = platform::TryParseInt(text);
  if (!n || *n < std::numeric_limits<T>::min() || *n > std::numeric_limits<T>::max()) {
    throw host::InvalidInput(std::string(was) + " ist keine gültige Zahl: " + host::Quoted(text));
  }
  return static_cast<T>(*n);
}

// A client key as the stream holds it: "client_no-partner_no".
TIntPair MandantLesen(std::string_view text) {
  // Searching from position 1 keeps a leading minus of the client number from being taken as the
  // separator: "-3-17" splits at 2 into client -3 and partner 17, while "12" has no separator and
  // throws.
  const size_t strich = text.find('-', 1);
  if (strich == std::string_view::npos) {
    throw host::InvalidInput("Mandantenschlüssel ohne '-': " + host::Quoted(text));
  }
  return {Zahl<int32_t>(text.substr(0, strich), "Mandantennummer"),
          Zahl<int32_t>(text.substr(strich + 1), "Partnernummer des Mandanten")};
}

// The inverse of MandantLesen, e.g. {12, 4711} gives "12-4711".
std::string MandantText(const TIntPair& k) {
  return platform::FormatInt(k.Int1) + "-" + platform::FormatInt(k.Int2);
}

// Establishes the sorted, duplicate-free order that Enthalten's binary search relies on.
template <class T>
void SortiertEinmalig(std::vector<T>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// v must be sorted ascending. The generic comparator lets x have another type than the elements,
// so an int branch number is compared with int16_t entries after promotion, without narrowing x.
template <class T, class U>
bool Enthalten(const std::vector<T>& v, U x) {
  return std::binary_search(v.begin(), v.end(), x,
                            [](const auto& a, const auto& b) { return a < b; });
}

}  // namespace

// Only codes 1 to 5 are tried, so an empty or unknown code gives eraUndefined.
TORB_ZuveZEZ_ExpRechAuswahl_Erw StringRep_2_ZuveZEZ_ExpRechAuswahl(std::string_view code) {
  for (int i = 1; i <= 5; ++i) {
    if (code == kCodes[i]) return static_cast<TORB_ZuveZEZ_ExpRechAuswahl_Erw>(i);
  }
  return eraUndefined;
}

std::string ZuveZEZ_ExpRechAuswahl_2_StringRep(TORB_ZuveZEZ_ExpRechAuswahl_Erw v) {
  // The range check keeps kCodes from being indexed out of bounds; other values give "".
  return v >= eraMandant && v <= eraRechnerBlacklist ? kCodes[v] : "";
}

// ---- the till list ----

std::shared_ptr<const ZuveZEZRechnerVerzeichnis> ZuveZEZRechnerVerzeichnis::Laden() {
  auto v = std::make_shared<ZuveZEZRechnerVerzeichnis>();
  host::Tables& t = host::Current().Data();
  // Branch rows carry only the client number, so the clients are read first to add the partner; a
  // branch whose client is missing from the client table gets partner 0.
  std::map<int32_t, int32_t> partner;  // client number -> partner number
  auto mandanten = t.Clients();
  mandanten->Open();
  for (bool ok = mandanten->First(); ok; ok = mandanten->Next())
    partner[mandanten->Current().client_no] = static_cast<int32_t>(mandanten->Current().partner_no);
  auto filialen = t.Branches();
  filialen->Open();
  for (bool ok = filialen->First(); ok; ok = filialen->Next()) {
    const host::Branch& b = filialen->Current();
    const auto p = partner.find(b.client_no);
    v->filial_mandant[b.branch_no] = {b.client_no, p == partner.end() ? 0 : p->second};
  }
  auto rechner = t.Tills();
  rechner->Open();
  for (bool ok = rechner->First(); ok; ok = rechner->Next()) {
    const host::Till& r = rechner->Current();
    // Tills carry their own client and partner, so a till's client does not depend on its branch's
    // entry.
    v->rechner[r.till_no] = {
        r.name, r.branch_no, {r.client_no, static_cast<int32_t>(r.partner_no)}};
  }
  return v;
}

// ---- one selection ----

const ZuveZEZRechnerVerzeichnis& TORB_ZuveZEZ_Rechnerauswahl::Verzeichnis() const {
  // Loaded on the first query and kept for this object's life; table changes after that are not
  // seen.
  if (!FFiliaTab) FFiliaTab = ZuveZEZRechnerVerzeichnis::Laden();
  return *FFiliaTab;
}

// Keeps the loaded directory; only the procedure and the lists are reset.
void TORB_ZuveZEZ_Rechnerauswahl::Clear() {
  FVorgehen = eraUndefined;
  FFilialListe.clear();
  FRNrList.clear();
  FMandIDListe.clear();
}

void TORB_ZuveZEZ_Rechnerauswahl::AddRechner(int32_t ARNr) {
  Guarded("TORB_ZuveZEZ_Rechnerauswahl.AddRechner", [&] {
    // Till numbers unknown to the directory are ignored.
    if (!Verzeichnis().rechner.contains(ARNr)) return;
    const auto at = std::lower_bound(FRNrList.begin(), FRNrList.end(), ARNr);
    // Inserting at the lower bound keeps FRNrList sorted and unique without a later Sortieren.
    if (at == FRNrList.end() || *at != ARNr) FRNrList.insert(at, ARNr);
  });
}

void TORB_ZuveZEZ_Rechnerauswahl::Sortieren() {
  SortiertEinmalig(FFilialListe);
  SortiertEinmalig(FRNrList);
  SortiertEinmalig(FMandIDListe);
}

// AFilNr > 0 is a branch the caller knows (a sales line's); otherwise the till's own branch or
// client from the directory decides. Any exception, such as an unknown branch, makes Guarded
// return false, so the line is left out.
bool TORB_ZuveZEZ_Rechnerauswahl::IstEnthalten(int32_t ARechnerNr, int32_t AFilNr) const {
  return Guarded(
      "TORB_ZuveZEZ_Rechnerauswahl.IstEnthalten",
      [&] {
        // The till's record; an unknown till has branch 0 and no client.
        auto rechner = [&]() -> ZuveZEZRechnerVerzeichnis::Rechner {
          const auto& r = Verzeichnis().rechner;
          const auto it = r.find(ARechnerNr);
          return it == r.end() ? ZuveZEZRechnerVerzeichnis::Rechner{} : it->second;
        };
        switch (FVorgehen) {
          case eraMandant: {
            // An empty client list selects every till.
            if (FMandIDListe.empty()) return true;
            if (AFilNr > 0) {
              const auto& f = Verzeichnis().filial_mandant;
              const auto it = f.find(AFilNr);
              if (it == f.end()) {
                throw std::runtime_error("Filiale " + platform::FormatInt(AFilNr) +
                                         " fehlt in der Filialtabelle.");
              }
              return Enthalten(FMandIDListe, it->second);
            }
            // Without a branch, the client comes from the till record; an unknown till gives the
            // empty record's client.
            return Enthalten(FMandIDListe, rechner().mandant);
          }
          case eraFilialWhitelist: {
            if (AFilNr > 0) return Enthalten(FFilialListe, AFilNr);
            const int f = rechner().filiale;
            // An unknown till has branch 0 and so never passes a branch whitelist.
            return f > 0 && Enthalten(FFilialListe, f);
          }
          case eraFilialBlacklist:
            // With a blacklist an unknown till looks up branch 0 and is taken unless 0 is in the
            // list.
            return !Enthalten(FFilialListe, AFilNr > 0 ? AFilNr : rechner().filiale);
          case eraRechnerWhitelist:
            return Enthalten(FRNrList, ARechnerNr);
          case eraRechnerBlacklist:
            return !Enthalten(FRNrList, ARechnerNr);
          default:
            // With no procedure chosen, no till is selected.
            return false;
        }
      },
      false);
}

void TORB_ZuveZEZ_Rechnerauswahl::ToMlStream(host::MultiPartStream& AMlStream) const {
  // Built as a nested stream: part 0 holds the procedure code, part 1 one line per entry of that
  // procedure's list only; the other lists are not written. The saved bytes go into the caller's
  // current part.
  host::MultiPartStream s;
  s.SetPartCount(2);
  s.SelectPart(0);
  s.WriteLine(ZuveZEZ_ExpRechAuswahl_2_StringRep(FVorgehen));
  s.SelectPart(1);
  switch (FVorgehen) {
    case eraMandant:
      for (const TIntPair& k : FMandIDListe) s.WriteLine(MandantText(k));
      break;
    case eraFilialWhitelist:
    case eraFilialBlacklist:
      for (int16_t f : FFilialListe) s.WriteLine(platform::FormatInt(f));
      break;
    case eraRechnerWhitelist:
    case eraRechnerBlacklist:
      for (int32_t r : FRNrList) s.WriteLine(platform::FormatInt(r));
      break;
    default:
      break;
  }
  AMlStream.Write(s.Save());
}

// Reads back what ToMlStream wrote into a new object, so a throw (wrong part count, bad client
// key, number out of range) leaves the caller's selection untouched.
TORB_ZuveZEZ_Rechnerauswahl TORB_ZuveZEZ_Rechnerauswahl::Lesen(host::MultiPartStream& source) {
  host::MultiPartStream s = host::MultiPartStream::Load(source.Bytes());
  if (s.PartCount() != 2) {
    throw host::InvalidInput("Rechnerauswahl mit " + platform::FormatInt(s.PartCount()) +
                             " statt 2 Teilen");
  }
  TORB_ZuveZEZ_Rechnerauswahl a;
  s.SelectPart(0);
  // A missing code line reads as "" and so as eraUndefined, whose list lines are then skipped.
  a.FVorgehen = StringRep_2_ZuveZEZ_ExpRechAuswahl(s.ReadLine().value_or(""));
  s.SelectPart(1);
  while (std::optional<std::string> zeile = s.ReadLine()) {
    switch (a.FVorgehen) {
      case eraMandant:
        a.FMandIDListe.push_back(MandantLesen(*zeile));
        break;
      case eraFilialWhitelist:
      case eraFilialBlacklist:
        a.FFilialListe.push_back(Zahl<int16_t>(*zeile, "Filialnummer"));
        break;
      case eraRechnerWhitelist:
      case eraRechnerBlacklist:
        a.FRNrList.push_back(Zahl<int32_t>(*zeile, "Rechnernummer"));
        break;
      default:
        break;
    }
  }
  // Sorting here restores the invariant even if the stored lines were unordered or repeated.
  a.Sortieren();
  return a;
}

void TORB_ZuveZEZ_Rechnerauswahl::Uebernehmen(TORB_ZuveZEZ_Rechnerauswahl&& a) {
  // Only the list of the new procedure is replaced; the other lists keep what they held, and the
  // loaded directory stays.
  FVorgehen = a.FVorgehen;
  // An unknown procedure reads as eraUndefined and leaves the lists as they were.
  switch (a.FVorgehen) {
    case eraMandant:
      FMandIDListe = std::move(a.FMandIDListe);
      break;
    case eraFilialWhitelist:
    case eraFilialBlacklist:
      FFilialListe = std::move(a.FFilialListe);
      break;
    case eraRechnerWhitelist:
    case eraRechnerBlacklist:
      FRNrList = std::move(a.FRNrList);
      break;
    default:
      break;
  }
}

bool TORB_ZuveZEZ_Rechnerauswahl::FromMlStream(host::MultiPartStream& AMlStream) {
  return Guarded(
      "TORB_ZuveZEZ_Rechnerauswahl.FromMlStream",
      [&] {
        // Uebernehmen runs only after Lesen succeeded, so on a parse error this selection is
        // unchanged and false is returned.
        Uebernehmen(Lesen(AMlStream));
        return true;
      },
      false);
}

// ---- the pair ----

void TORB_ZuveZEZ_ExportRechnerauswahl::Clear() {
  FAuswahlZeiten.Clear();
  FAuswahlUmsaetze.Clear();
  // Two separate selections again, both with no procedure.
  FGleicheAuswahl = false;
}

bool TORB_ZuveZEZ_ExportRechnerauswahl::ZeitExportAktiv(int32_t ARechnerNr) const {
  // The working-time export has no branch per line, so -1 makes the selection go by the till
  // record.
  return FAuswahlZeiten.IstEnthalten(ARechnerNr, -1);
}

bool TORB_ZuveZEZ_ExportRechnerauswahl::UmsatzExportAktiv(int32_t ARechnerNr,
                                                          int32_t AFilNr) const {
  // With FGleicheAuswahl, the sales use the working-time selection and FAuswahlUmsaetze is not
  // consulted.
  return (FGleicheAuswahl ? FAuswahlZeiten : FAuswahlUmsaetze).IstEnthalten(ARechnerNr, AFilNr);
}

void TORB_ZuveZEZ_ExportRechnerauswahl::ToMlStream(host::MultiPartStream& AMlStream) const {
  // The part count carries FGleicheAuswahl: one part means the sales share the working-time
  // selection, two parts add the sales selection.
  AMlStream.SetPartCount(1);
  AMlStream.SelectPart(0);
  FAuswahlZeiten.ToMlStream(AMlStream);
  if (!FGleicheAuswahl) {
    AMlStream.SetPartCount(2);
    AMlStream.SelectPart(1);
    FAuswahlUmsaetze.ToMlStream(AMlStream);
  }
}

TORB_ZuveZEZ_ExportRechnerauswahl TORB_ZuveZEZ_ExportRechnerauswahl::Lesen(
    host::MultiPartStream& m, const TORB_ZuveZEZ_ExportRechnerauswahl& basis) {
  if (m.PartCount() != 1 && m.PartCount() != 2) {
    throw host::InvalidInput("Rechnerauswahl mit " + platform::FormatInt(m.PartCount()) +
                             " Teilen (1 oder 2 erwartet)");
  }
  // Starting from a copy of basis means what the stream does not name keeps basis's values: with
  // one part, FAuswahlUmsaetze stays as basis had it.
  TORB_ZuveZEZ_ExportRechnerauswahl out = basis;
  out.FGleicheAuswahl = m.PartCount() == 1;
  m.SelectPart(0);
  out.FAuswahlZeiten.Uebernehmen(TORB_ZuveZEZ_Rechnerauswahl::Lesen(m));
  if (!out.FGleicheAuswahl) {
    m.SelectPart(1);
    out.FAuswahlUmsaetze.Uebernehmen(TORB_ZuveZEZ_Rechnerauswahl::Lesen(m));
  }
  return out;
}

TORB_ZuveZEZ_ExportRechnerauswahl TORB_ZuveZEZ_ExportRechnerauswahl::AusText(
    std::string_view text, const TORB_ZuveZEZ_ExportRechnerauswahl& basis) {
  // Turns the text into stream bytes and parses it as a pair, with the same rules as Lesen.
  host::MultiPartStream m = host::MultiPartStream::Load(host::TextToStream(text));
  return Lesen(m, basis);
}

bool TORB_ZuveZEZ_ExportRechnerauswahl::FromMlStream(host::MultiPartStream& AMlStream) {
  return Guarded(
      "TORB_ZuveZEZ_ExportRechnerauswahl.FromMlStream",
      [&] {
        *this = Lesen(AMlStream, *this);
        return true;
      },
      false);
}

std::string TORB_ZuveZEZ_ExportRechnerauswahl::ToText() const {
  host::MultiPartStream m;
  ToMlStream(m);
  // The pair's stream as text, readable by FromText and AusText.
  return host::StreamToText(m.Save());
}

bool TORB_ZuveZEZ_ExportRechnerauswahl::FromText(std::string_view text) {
  return Guarded(
      "TORB_ZuveZEZ_ExportRechnerauswahl.FromMlStream",
      [&] {
        *this = AusText(text, *this);
        return true;
      },
      false);
}

// ---- the views ----

TRechnerAuswahlView::TRechnerAuswahlView(platform::TControl* parent, std::string name)
    : TPanel(parent, std::move(name)) {
  clbRechner.SetGrow(true);
}

void TRechnerAuswahlView::Laden(const std::vector<int32_t>& ausgewaehlt) {
  // Lists every till of the table and checks those in ausgewaehlt; the check is a linear search
  // per till.
  Guarded("TRechnerAuswahlView.Laden", [&] {
    clbRechner.ClearItems();
    auto rd = host::Current().Data().Tills();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Till& r = rd->Current();
      std::string text = platform::FormatInt(r.till_no, 4) + " " + r.name;
      if (r.branch_no > 0) text += " (Filiale " + platform::FormatInt(r.branch_no) + ")";
      // The item's object holds the till number as int32_t; Ausgewaehlt's any_cast must name
      // exactly this type or it throws.
      clbRechner.AddItem(std::move(text), static_cast<int32_t>(r.till_no));
      clbRechner.SetChecked(
          clbRechner.Count() - 1,
          std::find(ausgewaehlt.begin(), ausgewaehlt.end(), r.till_no) != ausgewaehlt.end());
    }
  });
}

std::vector<int32_t> TRechnerAuswahlView::Ausgewaehlt() const {
  std::vector<int32_t> out;
  for (size_t i = 0; i < clbRechner.Count(); ++i) {
    if (clbRechner.Checked(i)) out.push_back(std::any_cast<int32_t>(clbRechner.Object(i)));
  }
  return out;
}

TFilialAuswahlView::TFilialAuswahlView(platform::TControl* parent, std::string name)
    : TPanel(parent, std::move(name)) {
  clbFilialen.SetGrow(true);
}

void TFilialAuswahlView::Laden(const std::vector<int16_t>& ausgewaehlt) {
  Guarded("TFilialAuswahlView.Laden", [&] {
    clbFilialen.ClearItems();
    auto rd = host::Current().Data().Branches();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Branch& b = rd->Current();
      // Stored as int16_t for the same reason: Ausgewaehlt reads it back with any_cast<int16_t>.
      const auto nr = static_cast<int16_t>(b.branch_no);
      clbFilialen.AddItem(platform::FormatInt(b.branch_no, 4) + " " + b.name, nr);
      clbFilialen.SetChecked(
          clbFilialen.Count() - 1,
          std::find(ausgewaehlt.begin(), ausgewaehlt.end(), nr) != ausgewaehlt.end());
    }
  });
}

std::vector<int16_t> TFilialAuswahlView::Ausgewaehlt() const {
  std::vector<int16_t> out;
  for (size_t i = 0; i < clbFilialen.Count(); ++i) {
    if (clbFilialen.Checked(i)) out.push_back(std::any_cast<int16_t>(clbFilialen.Object(i)));
  }
  return out;
}

TMandantenAuswahlView::TMandantenAuswahlView(platform::TControl* parent, std::string name)
    : TPanel(parent, std::move(name)) {
  clbMandanten.SetGrow(true);
}

void TMandantenAuswahlView::Laden(const std::vector<TIntPair>& ausgewaehlt) {
  Guarded("TMandantenAuswahlView.Laden", [&] {
    clbMandanten.ClearItems();
    auto rd = host::Current().Data().Clients();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Client& c = rd->Current();
      // The client key is kept as the pair that the selection's client list holds and compares.
      const TIntPair k{c.client_no, static_cast<int32_t>(c.partner_no)};
      clbMandanten.AddItem(c.code + " " + c.name, k);
      clbMandanten.SetChecked(
          clbMandanten.Count() - 1,
          std::find(ausgewaehlt.begin(), ausgewaehlt.end(), k) != ausgewaehlt.end());
    }
  });
}

std::vector<TIntPair> TMandantenAuswahlView::Ausgewaehlt() const {
  std::vector<TIntPair> out;
  for (size_t i = 0; i < clbMandanten.Count(); ++i) {
    if (clbMandanten.Checked(i)) out.push_back(std::any_cast<TIntPair>(clbMandanten.Object(i)));
  }
  return out;
}

// ---- the frame ----

TORB_ZuveZEZ_FilialAuswahlFrame::TORB_ZuveZEZ_FilialAuswahlFrame(platform::TControl* parent,
                                                                 std::string name)
    : TPanel(parent, std::move(name)) {
  pnlHintergrund.SetGrow(true);
  pgcVorgehen.SetGrow(true);
  pnlVorgehen.SetLayout(platform::TLayout::Row);
  FilialAuswahlView.SetGrow(true);
  RechnerAuswahlView.SetGrow(true);
  MandantenAuswahlView.SetGrow(true);
  // Changing the procedure in the combo box brings its list page to the front.
  cmbVorgehen.OnClick = [this] { cmbVorgehenChange(); };
  FillComboVorgehen();
}

void TORB_ZuveZEZ_FilialAuswahlFrame::FillComboVorgehen() {
  cmbVorgehen.ClearItems();
  for (const char* t : kVorgehenTexte) cmbVorgehen.AddItem(t);
}

TORB_ZuveZEZ_ExpRechAuswahl_Erw TORB_ZuveZEZ_FilialAuswahlFrame::Gewaehlt() const {
  // Combo index i maps to procedure i + 1 in the order of kVorgehenTexte, e.g. index 2 gives value
  // 3, the branch blacklist; -1 (nothing chosen) gives eraUndefined.
  const int i = cmbVorgehen.ItemIndex();
  return i >= 0 && i < 5 ? static_cast<TORB_ZuveZEZ_ExpRechAuswahl_Erw>(i + 1) : eraUndefined;
}

void TORB_ZuveZEZ_FilialAuswahlFrame::Rechnerauswahl_2_View(
    const TORB_ZuveZEZ_Rechnerauswahl& ARechnerauswahl) {
  Guarded("TORB_ZuveZEZ_FilialAuswahlFrame.Rechnerauswahl_2_View", [&] {
    const TORB_ZuveZEZ_ExpRechAuswahl_Erw v = ARechnerauswahl.FVorgehen;
    // The reverse of Gewaehlt: procedure v shows as index v - 1, none as no selection.
    cmbVorgehen.SetItemIndex(v == eraUndefined ? -1 : static_cast<int>(v) - 1);
    // Every view shows its whole list; only the procedure's own shows the selection's marks.
    MandantenAuswahlView.Laden(v == eraMandant ? ARechnerauswahl.FMandIDListe
                                               : std::vector<TIntPair>{});
    FilialAuswahlView.Laden(v == eraFilialWhitelist || v == eraFilialBlacklist
                                ? ARechnerauswahl.FFilialListe
                                : std::vector<int16_t>{});
    RechnerAuswahlView.Laden(v == eraRechnerWhitelist || v == eraRechnerBlacklist
                                 ? ARechnerauswahl.FRNrList
                                 : std::vector<int32_t>{});
    // Shows the page of the loaded procedure, since the selection was set in code.
    cmbVorgehenChange();
  });
}

void TORB_ZuveZEZ_FilialAuswahlFrame::View_2_Rechnerauswahl(
    TORB_ZuveZEZ_Rechnerauswahl& ARechnerauswahl) {
  Guarded("TORB_ZuveZEZ_FilialAuswahlFrame.View_2_Rechnerauswahl", [&] {
    // Clearing first means only the chosen procedure's list survives, unlike Uebernehmen, which
    // keeps the others.
    ARechnerauswahl.Clear();
    ARechnerauswahl.FVorgehen = Gewaehlt();
    switch (ARechnerauswahl.FVorgehen) {
      case eraMandant:
        ARechnerauswahl.FMandIDListe = MandantenAuswahlView.Ausgewaehlt();
        break;
      case eraFilialWhitelist:
      case eraFilialBlacklist:
        ARechnerauswahl.FFilialListe = FilialAuswahlView.Ausgewaehlt();
        break;
      case eraRechnerWhitelist:
      case eraRechnerBlacklist:
        ARechnerauswahl.FRNrList = RechnerAuswahlView.Ausgewaehlt();
        break;
      default:
        break;
    }
    // The checks come back in table order, which need not be sorted, so IstEnthalten's binary
    // search needs this step.
    ARechnerauswahl.Sortieren();
  });
}

void TORB_ZuveZEZ_FilialAuswahlFrame::cmbVorgehenChange() {
  // Page 0 shows the tills, 1 the branches, 2 the clients; with no procedure the current page
  // stays.
  switch (Gewaehlt()) {
    case eraMandant:
      pgcVorgehen.SetActivePageIndex(2);
      break;
    case eraFilialWhitelist:
    case eraFilialBlacklist:
      pgcVorgehen.SetActivePageIndex(1);
      break;
    case eraRechnerWhitelist:
    case eraRechnerBlacklist:
      pgcVorgehen.SetActivePageIndex(0);
      break;
    default:
      break;
  }
}

}  // namespace vela::generators
