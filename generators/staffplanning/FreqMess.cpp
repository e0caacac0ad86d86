/*
 * Builds the footfall export as a CSV file and, in FTP mode, uploads it. The static settings
 * binding moves the options to and from strConfig. Config_Load reads after the base load, and
 * Config_Save writes before the base save. Verarbeiten first counts through
 * Erzeuge_Daten_Anzahl_Bons: one grouped sales query fills a dense array of hour slots plus a list
 * of extra slots, and SaveFileEnsure writes them. Only when that list is complete and the medium
 * is FTP does FTPUpload send the temporary file. The transfer client's events set FFTPConnect and
 * FFTPFehler, which steer the upload, and FilesClear then removes the temporary file.
 */
#include "generators/staffplanning/FreqMess.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "host/SafeFile.h"
#include "platform/Encoding.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
namespace fs = std::filesystem;

namespace {

// Catalogue group "FREQMESS": the upload's failures.
constexpr int kVerbindungFehlgeschlagen = 1007;
constexpr int kUebertragungFehlgeschlagen = 1008;
constexpr int kVerbindungUnbekannt = 1009;

// The longest period a run counts, in days (ten years): the slots of every day are kept.
constexpr int64_t kMaxTage = 3660;

// Today's local date by the program clock, so every period is relative to the run's moment.
TFreqMess::Datum Heute() {
  return platform::LocalDate(platform::Now());
}

// Goes through sys_days, so month and year borders carry over: the first of a month minus one day
// is the last day of the month before.
TFreqMess::Datum PlusTage(TFreqMess::Datum d, int64_t tage) {
  return std::chrono::sys_days{d} + std::chrono::days{tage};
}

// "hh:mm" or "hh:mm:ss" (hours 0 to 23) as seconds since midnight.
std::optional<int> ParseUhrzeit(std::string_view t) {
  // Trimming first means surrounding blanks are accepted; the length and colon checks below then
  // see only the time itself.
  t = platform::Trim(t);
  // Reads two digits at position at and rejects anything over max. The sign test matters because
  // "+9" would otherwise parse as 9; "-1" is already caught by the range check.
  auto zahl = [&](size_t at, int max) -> std::optional<int> {
    if (at + 2 > t.size()) return std::nullopt;
    const std::optional<int64_t> n = platform::TryParseInt(t.substr(at, 2));
    if (!n || *n < 0 || *n > max || t[at] == '+' || t[at] == '-') return std::nullopt;
    return static_cast<int>(*n);
  };
  // Only "hh:mm" (length 5) or "hh:mm:ss" (length 8) with colons at positions 2 and 5; "9:30" is
  // rejected.
  if ((t.size() != 5 && t.size() != 8) || t[2] != ':' || (t.size() == 8 && t[5] != ':'))
    return std::nullopt;
  const auto h = zahl(0, 23), m = zahl(3, 59);
  const auto s = t.size() == 8 ? zahl(6, 59) : std::optional<int>(0);
  if (!h || !m || !s) return std::nullopt;
  // For example "09:30" gives 9*3600 + 30*60 = 34200.
  return *h * 3600 + *m * 60 + *s;
}

// Turns seconds back into two-digit fields: 34200 gives "09:30", or "09:30:00" with seconds, the
// form the sales query takes.
std::string UhrzeitText(int sekunden, bool mit_sekunden) {
  std::string out = platform::FormatInt(sekunden / 3600, 2) + ":";
  platform::AppendInt(out, sekunden / 60 % 60, 2);
  if (mit_sekunden) {
    out += ':';
    platform::AppendInt(out, sekunden % 60, 2);
  }
  return out;
}

std::string DatumText(const TFreqMess::Datum& d, std::string_view muster) {
  // An invalid date gives an empty text instead of a formatted one.
  return d.ok() ? platform::FormatDate(d, muster) : std::string();
}

// A branch number as the settings hold it: decimal, as the number is written ("7", not "007").
std::optional<int> FilialNummer(std::string_view text) {
  // The round trip through FormatInt accepts only the number as it is written: "007", "+7" and "
  // 7" all fail, and values outside int are rejected before the cast.
  const std::optional<int64_t> n = platform::TryParseInt(text);
  if (!n || *n < INT32_MIN || *n > INT32_MAX || platform::FormatInt(*n) != text) return {};
  return static_cast<int>(*n);
}

framework::SettingRule<TFreqMessMedium> Medium() {
  return {"FTP/DISC",
          [](std::optional<std::string_view> v, const TFreqMessMedium& d, TFreqMessMedium& m) {
            // A missing key takes the default, "FTP" selects FTP, and any other stored text falls
            // to disc.
            m = !v ? d : *v == "FTP" ? wemFTP : wemDisc;
          },
          [](const TFreqMessMedium& m) { return std::string(m == wemFTP ? "FTP" : "DISC"); },
          [](std::string_view v) { return v == "FTP" || v == "DISC"; }};
}

framework::SettingRule<int> Uhrzeit() {
  return {"time hh:mm",
          [](std::optional<std::string_view> v, const int& d, int& m) {
            // A missing key keeps the default, but a present yet unreadable time becomes 0
            // (midnight) rather than the default.
            const std::optional<int> t = v ? ParseUhrzeit(*v) : std::nullopt;
            m = t ? *t : v ? 0 : d;
          },
          [](const int& m) { return UhrzeitText(m, false); },
          [](std::string_view v) { return ParseUhrzeit(v).has_value(); }};
}

// "VB", "ND", "LW"; any other value (and a missing key) leaves the kind as it is.
framework::SettingRule<TFreqMessZeitraumArt> ZeitraumArtRegel() {
  static constexpr const char* kTexte[] = {"VB", "ND", "LW"};
  return {
      "VB/ND/LW",
      [](std::optional<std::string_view> v, const TFreqMessZeitraumArt&, TFreqMessZeitraumArt& m) {
        // The array index equals the enum value, so a match casts straight to the kind. The
        // default d is not used, so a missing key keeps the current kind.
        for (int i = 0; v && i < 3; ++i) {
          if (*v == kTexte[i]) m = static_cast<TFreqMessZeitraumArt>(i);
        }
      },
      [](const TFreqMessZeitraumArt& m) {
        // The clamp keeps an out-of-range kind from indexing past the array; such a kind is
        // written as one of the three texts.
        return std::string(kTexte[std::clamp(static_cast<int>(m), 0, 2)]);
      },
      [](std::string_view v) { return v == "VB" || v == "ND" || v == "LW"; }};
}

// Every line whose name begins with "FILIALE", in the list's order; a value must be a branch
// number to be stored.
framework::ListRule<std::string> FilialListe() {
  // Keys are matched by prefix, so FILIALE1, FILIALE2 and so on each add one entry. The validator
  // accepts only texts that FilialNummer reads.
  return {"prefix list of branch numbers", framework::SettingKeys::kPrefix,
          [](std::string_view v) { return std::string(v); }, [](const std::string& e) { return e; },
          [](std::string_view v) { return FilialNummer(v).has_value(); }};
}

// A text that goes into a field of the file: no field separator, no line break.
void PruefeFeld(std::string_view text, std::string_view was) {
  // A comma, CR or LF would split the value into extra fields or lines of the CSV, so the value is
  // refused with an exception.
  if (text.find_first_of(",\r\n") != std::string_view::npos) {
    throw std::runtime_error(std::string(was) +
                             " enthält ein Komma oder einen Zeilenumbruch: " + host::Quoted(text));
  }
}

}  // namespace

const framework::TVODOveeratorClass& TFreqMess::Class() {
  // Built once as a function-local static; create calls Class() again and so gets this same
  // object.
  static const framework::TVODOveeratorClass cls{
      .name = "TFreqMess",
      .create = [] { return std::make_unique<TFreqMess>(Class()); },
      .kind = 34,
      .settings_binding = &Einstellungen(),
  };
  return cls;
}

std::optional<int> TFreqMess::UhrzeitLesen(std::string_view text) {
  return ParseUhrzeit(text);
}

std::string TFreqMess::UhrzeitSchreiben(int sekunden) {
  return UhrzeitText(sekunden, false);
}

// Both dates start as today until the settings load replaces them.
TFreqMess::TFreqMess(const framework::TVODOveeratorClass& cls)
    : TVODOveerator(cls), FDatumVon(Heute()), FDatumBis(Heute()) {}

TFreqMess::~TFreqMess() = default;

// ---- settings ----

const framework::SettingsBinding<TFreqMess>& TFreqMess::Einstellungen() {
  using namespace framework::settings;
  using F = TFreqMess;
  // Built once and shared by every instance. The row order is the order keys are written. The last
  // argument of each row is the default, for example 7 days for ANZTAGE, which is limited to
  // 1..3660.
  static const auto b =
      framework::SettingsBinding<F>()
          .Row("EXPORTDATEINAME", &F::FExportDateiname, TrimmedText(), std::string())
          .Row("EXPMEDIUM", &F::FExpMedium, Medium(), wemDisc)
          .Row("FTPFILENAME", &F::FFTPFilename, Text([](std::string_view v) {
                 return platform::Trim(v).empty() || !host::CheckRemoteName(v);
               }),
               std::string())
          .Row("FTPFILECNCT", &F::FFTPFileCnct, Text(), std::string())
          .List("FILIALE", &F::FFilialen, FilialListe())
          .Row("UHRVON", &F::FUhrzeitVon, Uhrzeit(), 0)
          .Row("UHRBIS", &F::FUhrzeitBis, Uhrzeit(), 0)
          .Row("ZEITRART", &F::FZeitraumArt, ZeitraumArtRegel(), fmzaVonBisDatum)
          .Row("DATUMVON", &F::FDatumVon, DateOrToday(), Datum{})
          .Row("ZDATUMBIS", &F::FDatumBis, DateOrToday(), Datum{})
          .Row("ANZTAGE", &F::FAnzahlTage, Integer<int>(1, 3660), 7);
  return b;
}

void TFreqMess::Config_Load(std::string_view config_name) {
  // The base load must come first, because it fills strConfig, which the binding then reads.
  TVODOveerator::Config_Load(config_name);
  Guarded("TFreqMess.Config2Properties", [&] { Einstellungen().Read(*this, strConfig); });
}

void TFreqMess::Config_Save(std::string_view config_name) {
  // The reverse of loading: the properties must go into strConfig before the base class saves it.
  Guarded("TFreqMess.Properties2Config", [&] { Einstellungen().Write(*this, strConfig); });
  TVODOveerator::Config_Save(config_name);
}

// ---- resources ----

void TFreqMess::Resources_Create() {
  TVODOveerator::Resources_Create();
}

void TFreqMess::Resources_Destroy() {
  // Drops the transfer client, the list and the GLN cache; clearing FGLNGeladen makes the next
  // lookup reread the branch table.
  Guarded("TFreqMess.Resources_Destroy", [&] {
    FFTP.reset();
    FListe_Gruppiert = Liste();
    FGLN.clear();
    FGLNGeladen = false;
  });
  TVODOveerator::Resources_Destroy();
}

// ---- period and names ----

TFreqMess::Zeitraum TFreqMess::Zeitraum_Bestimmen() const {
  const Datum heute = Heute();
  switch (FZeitraumArt) {
    case fmzaAnzahlTage: {
      // The ANZTAGE days ending yesterday, so today is never included. With 7, the period runs
      // from yesterday minus 6 through yesterday.
      const Datum bis = PlusTage(heute, -1);
      return {PlusTage(bis, -(FAnzahlTage - 1)), bis};
    }
    case fmzaLetzteWoche: {
      // ISO weekday, with Monday 1 and Sunday 7. On a Wednesday (3) the start is today - 3 + 1 - 7
      // = today - 9, the Monday of the week before, and the end is six days later, a Sunday.
      const int wochentag =
          static_cast<int>(std::chrono::weekday{std::chrono::sys_days{heute}}.iso_encoding());
      const Datum von = PlusTage(heute, -wochentag + 1 - 7);
      return {von, PlusTage(von, 6)};
    }
    default:
      // fmzaVonBisDatum, and any other stored value, use the configured dates unchanged.
      return {FDatumVon, FDatumBis};
  }
}

std::string TFreqMess::GetTmpFilename() const {
  const std::string name = "freqmess." + host::Current().Context().Data().session_suffix;
  // The session text names a file of its own folder: nothing that leads elsewhere.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
    throw std::runtime_error("Ungültiger Sitzungstext für den Namen der temporären Datei: " +
                             host::Quoted(name));
  }
  return name;
}

void TFreqMess::SetExportFileAndDir() {
  // FTP mode writes to statemp under the session-bound name; disc mode writes straight to the
  // trimmed export name.
  if (FExpMedium == wemFTP) {
    FTmpFilename = host::Current().FileSys().Folder("statemp") / GetTmpFilename();
  } else {
    FTmpFilename = std::string(platform::Trim(FExportDateiname));
  }
}

void TFreqMess::FilesClear() {
  // SetExportFileAndDir first, so the file deleted is the one this medium writes. An empty name
  // deletes nothing, and a file that exists but cannot be deleted raises inside the guard.
  Guarded("TFreqMess.FilesClear", [&] {
    SetExportFileAndDir();
    if (FTmpFilename.empty()) return;
    host::Files& files = host::Current().FileSys();
    if (files.Exists(FTmpFilename) && !files.Delete(FTmpFilename))
      throw std::runtime_error("Datei konnte nicht gelöscht werden: " + FTmpFilename.string());
  });
}

std::string TFreqMess::GLN_4_FilNr(int filiale) {
  // The branch table is read at most once per run. Erzeuge_Daten_Anzahl_Bons clears the flag, and
  // branches with an empty GLN are not stored.
  if (!FGLNGeladen) {
    FGLN.clear();
    auto rd = host::Current().Data().Branches();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Branch& b = rd->Current();
      if (!b.gln.empty()) FGLN[b.branch_no] = b.gln;
    }
    FGLNGeladen = true;
  }
  const auto it = FGLN.find(filiale);
  // A branch without a GLN is named by its number in three digits, for example 7 gives "007". Only
  // a stored GLN needs the separator check.
  if (it == FGLN.end()) return platform::FormatInt(filiale, 3);
  PruefeFeld(it->second, "Die GLN der Filiale " + platform::FormatInt(filiale));
  return it->second;
}

std::vector<int> TFreqMess::FilialNummern() const {
  std::vector<int> out;
  for (const std::string& f : FFilialen) {
    const std::optional<int> n = FilialNummer(f);
    // Duplicates keep their first position and invalid texts drop out: {"7","12","7","x"} gives
    // {7,12}.
    if (n && std::find(out.begin(), out.end(), *n) == out.end()) out.push_back(*n);
  }
  return out;
}

// ---- run ----

void TFreqMess::Verarbeiten_Start() {
  TVODOveerator::Verarbeiten_Start();
  FFileCount = 1;
  FFTPFehler = false;
  DoProgress();
}

void TFreqMess::Verarbeiten() {
  // The upload runs only when the counting finished (FListeFertig) and the medium is FTP; an abort
  // skips both steps.
  if (!Abort()) Erzeuge_Daten_Anzahl_Bons();
  FCurFileCount = 1;
  if (!Abort() && FListeFertig && FExpMedium == wemFTP) FTPUpload();
  DoProgress();
}

void TFreqMess::Erzeuge_Daten_Anzahl_Bons() {
  // Reset before the guarded work, so an exception or abort part way leaves the list marked
  // unfinished and prevents the upload.
  FListeFertig = false;
  Guarded("TFreqMess.Erzeuge_Daten_Anzahl_Bons", [&] {
    FFileSetCount = 0;
    SetCurrentFile(FExportDateiname);
    // Forces this run to reload the GLNs instead of using those of an earlier run.
    FGLNGeladen = false;
    Liste& l = FListe_Gruppiert;
    l = Liste();
    const Zeitraum z = Zeitraum_Bestimmen();
    if (!z.von.ok() || !z.bis.ok())
      throw std::runtime_error("Der Zeitraum hat kein gültiges Datum.");
    l.filialen = FilialNummern();

    // Leere_Eintraege_Erzeugen: every hour of the window, of every day and selected branch.
    const int64_t tage = (std::chrono::sys_days{z.bis} - std::chrono::sys_days{z.von}).count() + 1;
    if (tage > kMaxTage) {
      throw std::runtime_error("Der Zeitraum ist länger als " + platform::FormatInt(kMaxTage) +
                               " Tage: " + DatumText(z.von, "dd.mm.yyyy") + " bis " +
                               DatumText(z.bis, "dd.mm.yyyy"));
    }
    // Whole hours only, truncated. For a window from 09:30 to 17:00: 27000/3600 = 7 slots, from
    // hour 9 through 15; sales at 16 become extra slots. An inverted window gives 0 slots.
    l.stunden = std::max(0, (FUhrzeitBis - FUhrzeitVon) / 3600);
    l.erste_stunde = FUhrzeitVon / 3600;
    for (int64_t d = 0; d < tage; ++d)
      l.daten.push_back(DatumText(PlusTage(z.von, d), "yyyy-mm-dd"));
    // One slot per branch × day × hour, all zero until the query fills them, so hours without
    // sales still get a line.
    l.vorgefertigt.resize(l.filialen.size() * l.daten.size() * static_cast<size_t>(l.stunden));
    std::map<int, size_t> filial_index;
    for (size_t i = 0; i < l.filialen.size(); ++i) filial_index.emplace(l.filialen[i], i);

    // With no branch, no day or an empty window the query is skipped, and the file is written with
    // only the slots that already exist.
    if (!l.filialen.empty() && tage > 0 && FUhrzeitVon < FUhrzeitBis) {
      // The journal of the period and branches, within the window, booked lines of receipts that
      // were not cancelled, grouped by the suite (Satz_OK, StornoBon, Liste_Gruppieren).
      host::SalesQuery q;
      q.from_date = l.daten.front();
      q.to_date = l.daten.back();
      q.branches = l.filialen;
      q.from_time = UhrzeitText(FUhrzeitVon, true);
      q.to_time = UhrzeitText(FUhrzeitBis, true);
      q.booking_flags = {" ", "F", "K"};
      q.without_cancelled_receipts = true;
      // Each row is already one branch, day and hour with its sums, so memory depends on the
      // number of slots and not on the size of the journal.
      for (auto rows = host::Current().Data().SalesGrouped(q); rows->Next();) {
        const host::SalesGroup& s = rows->Current();
        FFileSetCount += static_cast<int32_t>(s.lines);
        FSetCount += static_cast<int32_t>(s.lines);
        DoProgress();
        // An abort leaves the guarded lambda here; FListeFertig stays false, so no file is saved
        // and no upload follows.
        if (Abort()) return;
        const auto fi = filial_index.find(s.branch_no);
        // The daten texts are yyyy-mm-dd in ascending order, so text order is date order and
        // lower_bound finds the day.
        const auto di = std::lower_bound(l.daten.begin(), l.daten.end(), s.date);
        if (fi == filial_index.end() || di == l.daten.end() || *di != s.date) {
          throw std::runtime_error("Der Kassenjournal lieferte eine Zeile außerhalb der Auswahl: " +
                                   host::Quoted(s.date));
        }
        const size_t tag = static_cast<size_t>(di - l.daten.begin());
        const int h = s.hour - l.erste_stunde;
        const Summen summen{s.receipts, s.sales_cents, s.quantity};
        if (h >= 0 && h < l.stunden) {
          // Index = (branch index × days + day) × hours + hour offset. With 2 days and 7 hours,
          // branch index 1, day 1 and offset 3 give (1*2+1)*7+3 = 24.
          l.vorgefertigt[(fi->second * l.daten.size() + tag) * static_cast<size_t>(l.stunden) +
                         static_cast<size_t>(h)] = summen;
        } else {
          l.zusatz.push_back(
              {s.branch_no, static_cast<int32_t>(tag), s.hour, summen, s.first_line_id});
        }
      }
      // Slots that only sales made follow, in the order the journal (by date, then in its
      // order) first reaches them.
      std::stable_sort(l.zusatz.begin(), l.zusatz.end(), [](const Zusatz& a, const Zusatz& b) {
        // Stable, so rows with the same day and first line keep the order they arrived in.
        return a.tag != b.tag ? a.tag < b.tag : a.erste_zeile < b.erste_zeile;
      });
    }
    // Disc mode writes the export name and FTP mode the temporary path; the result decides whether
    // the upload runs.
    FListeFertig = FExpMedium == wemDisc ? SaveFileEnsure(FExportDateiname)
                                         : SaveFileEnsure(FTmpFilename.string());
  });
}

// The same buffer is reused for every line, so each line costs no new allocation; out must copy
// what it keeps.
void TFreqMess::Liste_in_StringList_Konvertieren(const std::function<void(std::string_view)>& out) {
  const Liste& l = FListe_Gruppiert;
  std::string zeile;
  auto schreibe = [&](const std::string& filiale, const std::string& datum, int stunde,
                      const Summen& s) {
    zeile = filiale;
    zeile += ',';
    zeile += datum;
    zeile += ',';
    platform::AppendInt(zeile, stunde, 2);
    zeile += ',';
    platform::AppendInt(zeile, s.bons);
    zeile += ',';
    // Cents are written with two decimals and a dot: 12990 gives "129.90".
    platform::AppendScaled(zeile, s.cent, 2, '.');
    zeile += ',';
    platform::AppendInt(zeile, s.menge);
    zeile += ",0\r\n";
    out(zeile);
  };
  size_t i = 0;
  for (int f : l.filialen) {
    // The branch name is computed once per branch, not once per line, and encoded to Windows-1252
    // bytes.
    const std::string filiale = platform::ToCp1252(GLN_4_FilNr(f)).bytes;
    for (const std::string& datum : l.daten) {
      for (int h = 0; h < l.stunden; ++h)
        schreibe(filiale, datum, l.erste_stunde + h, l.vorgefertigt[i++]);
    }
  }
  for (const Zusatz& z : l.zusatz) {
    schreibe(platform::ToCp1252(GLN_4_FilNr(z.filiale)).bytes, l.daten[static_cast<size_t>(z.tag)],
             z.stunde, z.summen);
  }
}

bool TFreqMess::SaveFileEnsure(const std::string& file_name) {
  return Guarded(
      "TFreqMess.SaveFileEnsure",
      [&] {
        // An empty name only shows a message and returns false, so nothing is written and the
        // upload is skipped.
        const std::string name(platform::Trim(file_name));
        if (name.empty()) {
          host::Current().Msgs().Show("STANDARD", 994, "Bitte wählen Sie einen Dateinamen.",
                                      "TFreqMess.SaveFileEnsure");
          return false;
        }
        const fs::path ziel(name);
        host::Files& files = host::Current().FileSys();
        // Temporaere_Datei_Loeschen: what an earlier, ended run left beside the target.
        host::RemoveTemporaries(files, ziel.has_parent_path() ? ziel.parent_path() : fs::path("."),
                                {ziel.filename().string()});
        // The temporary file in "statemp" is only the run's; an export is delivered as usual.
        host::SafeFile out(files, ziel,
                           FExpMedium == wemFTP ? host::SafeFile::Access::kOwnerOnly
                                                : host::SafeFile::Access::kDelivered);
        // Nothing replaces the target until Commit, so an exception while writing leaves the old
        // file in place.
        Liste_in_StringList_Konvertieren([&](std::string_view zeile) { out.Write(zeile); });
        // Alte_Datei_Loeschen_Und_Umbenennen: one rename of the complete, synced file over the
        // old one.
        out.Commit();
        return true;
      },
      false);
}

// ---- upload ----

void TFreqMess::FTPConnectionFailed() {
  FFTPFehler = true;
  FFTPConnect = false;
  // The general message is always shown; the second, with the client's text, is shown only when
  // the client recorded a failure kind.
  host::Current().Msgs().Show("FREQMESS", kVerbindungFehlgeschlagen, {}, "TFreqMess.FTPUpload");
  // Why: the failure's text with its cause (a refused login, an unknown host), never a secret.
  if (FFTP && FFTP->LastFailureKind() != host::kNoFailure) {
    host::Current().Msgs().Show("FREQMESS", kUebertragungFehlgeschlagen, FFTP->LastError(),
                                "TFreqMess.FTPUpload");
  }
}

void TFreqMess::FTPFailure(int kind) {
  FFTPFehler = true;
  // The kind's text from the failure table, with the cause when the client gives one.
  const std::string text =
      FFTP && FFTP->LastFailureKind() == kind ? FFTP->LastError() : host::FailureText(kind);
  host::Current().Msgs().Show("FREQMESS", kUebertragungFehlgeschlagen, text, "TFreqMess.FTPUpload");
}

void TFreqMess::FTPUpload() {
  Guarded("TFreqMess.FTPUpload", [&] {
    FFileSetCount = 0;
    SetCurrentFile("FTP-Upload Daten");
    FFTPConnect = false;
    // Looks the connection up by name within the "FREQMESS" group.
    std::optional<host::Connection> c =
        host::Current().Connections().Find(FFTPFileCnct, "FREQMESS");
    // An unknown name is reported with the name itself, then treated like any failed connection,
    // so FFTPFehler is set.
    if (!c) {
      host::Current().Msgs().Show("FREQMESS", kVerbindungUnbekannt, FFTPFileCnct,
                                  "TFreqMess.FTPUpload");
      FTPConnectionFailed();
    } else {
      FFTP = host::Current().NewTransferClient(*c);
      // The callbacks keep the state: connected sets FFTPConnect, and the failure events set
      // FFTPFehler, which the upload step checks after Connect.
      FFTP->SetEvents({.connected = [this] { FFTPConnect = true; },
                       .connection_failed = [this] { FTPConnectionFailed(); },
                       .failure = [this](int kind) { FTPFailure(kind); }});
      // The run's cancel reaches the transfer through the progress callback.
      FFTP->SetProgress([this](int64_t, int64_t) {
        DoProgress();
        return !Abort();
      });
      FFTP->Connect();
      Guarded("TFreqMess.FTPUpload.FTPDataUpload", [&] {
        // Uploads only after a successful connect, without an abort and without an earlier
        // failure.
        if (!FFTPConnect || Abort() || FFTPFehler) return;
        if (FFTP->Upload(FTmpFilename, FFTPFilename)) {
          ++FFileSetCount;
          ++FSetCount;
          DoProgress();
        } else if (!FFTPFehler) {
          FTPFailure(FFTP->LastFailureKind());
        }
      });
      if (FFTPConnect) FFTP->Disconnect();
    }
  });
  // Runs after the guarded block even when it raised: the client is dropped, the file count
  // advances and FilesClear deletes the uploaded temporary file.
  FFTP.reset();
  ++FCurFileCount;
  FilesClear();
}

}  // namespace vela::generators
