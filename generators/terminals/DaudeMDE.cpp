/*
 * Writes the terminal master files into the "MDEData" folder, one file per step of Verarbeiten:
 * branches, staff, articles, EANs and goods-group prices, in that order. Each file goes through a
 * Datei: DateiBeginnen prepares the writer, SchreibeSatz opens it on the first record and tracks
 * failure, and DateiBeenden closes it. frWriter serves every file except the EAN one, which has
 * its own writer and Datei in FEANDatei because ErzeugeArt fills it during the article pass and
 * ErzeugeEAN completes it. Readers and the article selection are made in Resources_Create, opened
 * in Resources_InitF and closed in Resources_DoneF.
 */
#include "generators/terminals/DaudeMDE.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/Guarded.h"
#include "framework/Registry.h"
#include "generators/terminals/ArtikelFolge.h"
#include "generators/terminals/TerminalRules.h"
#include "host/Host.h"
#include "host/SafeFile.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;

namespace {

constexpr const char* kFilstamm = "filstamm.mde";
constexpr const char* kMabstamm = "mabstamm.mde";
constexpr const char* kArtstamm = "artstamm.mde";
constexpr const char* kEanstamm = "eanstamm.mde";
constexpr const char* kQazstamm = "qazstamm.mde";
constexpr const char* kWgrstamm = "wgrstamm.mde";

// Record-write failures, by file (catalogue group "VODOVE").
constexpr int kFehlerFilMit = 1001;
constexpr int kFehlerArt = 1002;
constexpr int kFehlerEAN = 1003;
constexpr int kFehlerWGN = 1005;
constexpr int kSpeicherZuKlein = 1006;
constexpr int kFehlerLeereDatei = 1007;

using platform::Trim;
using terminal::HeuteText;

// A number with leading zeros to the width ("%.4d").
std::string Zahl(int64_t value, int width) {
  // Used for every numeric field: branch and staff numbers at 4, sizes at 3, prices at 7. For
  // example, 7 at width 4 gives "0007".
  return platform::FormatInt(value, width);
}

// Two address parts joined by a blank; a missing part leaves no stray blank.
std::string Verbinde(std::string_view a, std::string_view b) {
  std::string s(a);
  s += ' ';
  s += b;
  // Trimming after the join removes the blank when either part is empty: ("12345", "") gives
  // "12345" and ("", "Main St") gives "Main St".
  return std::string(Trim(s));
}

}  // namespace

const framework::TVODOveeratorClass& TDaudeMDE::Class() {
  // The create lambda calls Class() only when an instance is made, after this static exists;
  // settings_binding points at the static binding of Einstellungen.
  static const framework::TVODOveeratorClass cls{
      .name = "TDaudeMDE",
      .create = [] { return std::make_unique<TDaudeMDE>(Class()); },
      .kind = 0,
      .settings_binding = &Einstellungen(),
  };
  return cls;
}

TDaudeMDE::TDaudeMDE(const framework::TVODOveeratorClass& cls) : TVODOveerator(cls) {}

TDaudeMDE::~TDaudeMDE() = default;

const std::vector<std::string>& TDaudeMDE::Dateien() {
  // Also lists qazstamm.mde, which no step writes, so FilesClear removes it and the memory check
  // counts it if it exists.
  static const std::vector<std::string> files = {kArtstamm, kFilstamm, kEanstamm,
                                                 kQazstamm, kMabstamm, kWgrstamm};
  return files;
}

namespace {
// The digits of a memory size text: without "M", "B", blanks and commas ("2,0 MB" gives "20").
std::string SpeicherZiffern(std::string_view mde_mem) {
  std::string digits;
  for (char c : mde_mem) {
    // Any other character stays, so "2,0 mb" keeps "mb", does not parse, and IstSpeicherText
    // rejects it.
    if (c != 'M' && c != 'B' && c != ' ' && c != ',') digits += c;
  }
  return digits;
}
}  // namespace

bool TDaudeMDE::IstSpeicherText(std::string_view mde_mem) {
  const std::string digits = SpeicherZiffern(mde_mem);
  // An empty digit string is accepted so the setting may stay blank; SpeicherAusText then gives 0.
  return digits.empty() || platform::TryParseInt(digits).has_value();
}

int64_t TDaudeMDE::SpeicherAusText(std::string_view mde_mem) {
  const int64_t tenths = platform::ParseInt(SpeicherZiffern(mde_mem), 0);
  // The text carries one decimal: tenths of a mebibyte.
  const double bytes = std::round(static_cast<double>(tenths) * 1048576.0 / 10.0);
  // The bounds keep the cast inside the range of int64_t, because converting an out-of-range
  // double is undefined.
  if (bytes >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (bytes <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(bytes);
}

// ---- settings ----

const framework::SettingsBinding<TDaudeMDE>& TDaudeMDE::Einstellungen() {
  using namespace framework::settings;
  using D = TDaudeMDE;
  // Built once. Write emits the keys in this row order, and MDEMEM is accepted only when
  // IstSpeicherText passes it.
  static const auto b = framework::SettingsBinding<D>()
                            .Row("KVKSTATTSVK", &D::FKVKstattSVK, Bool01(), false)
                            .Row("LIEFART", &D::FLiefArt, Bool01(), true)
                            .Row("BESTELLNR", &D::FBestellNr, Bool01(), false)
                            .Row("MERKMAL", &D::FMerkmal, Bool01(), false)
                            // Out of 1 to 6 reads as 0, which Config_Load corrects to 1.
                            .Row("MERKMALNR", &D::FMerkmalNr, Integer<int>(1, 6), 0)
                            .Row("NULLBESTAND", &D::FNullBestand, Bool01(), true)
                            .Row("MEMINFO", &D::FMemInfo, Bool01(), true)
                            .Row("MDEMEM", &D::FMDEMem, Text(IstSpeicherText), std::string())
                            .Row("EANEXPORT", &D::FEANExport, Bool01(), false)
                            .List("WGN", &D::FWGN, PrefixList());
  return b;
}

void TDaudeMDE::Config_Load(std::string_view config_name) {
  // The base load runs before the rows are read from strConfig.
  TVODOveerator::Config_Load(config_name);
  Guarded("TDaudeMDE.Config_Load", [&] {
    Einstellungen().Read(*this, strConfig);
    // MERKMAL carries exactly one of the three.
    if (int(FLiefArt) + int(FBestellNr) + int(FMerkmal) != 1) {
      FLiefArt = true;
      FBestellNr = false;
      FMerkmal = false;
    }
    if (FMerkmalNr < 1 || FMerkmalNr > 6) FMerkmalNr = 1;
  });
}

void TDaudeMDE::Config_Save(std::string_view config_name) {
  Guarded("TDaudeMDE.Config_Save", [&] {
    // The rows are written into strConfig before the base save runs.
    Einstellungen().Write(*this, strConfig);
    TVODOveerator::Config_Save(config_name);
  });
}

// ---- resources ----

void TDaudeMDE::Resources_Create() {
  // The base resources come first. The readers here are only made; Resources_InitF opens them.
  TVODOveerator::Resources_Create();
  Guarded("TDaudeMDE.Resources_Create", [&] {
    host::Tables& t = host::Current().Data();
    FFiliaTab = t.Branches();
    FMandanten = t.Clients();
    FGPData = t.StaffMembers();
    // Only barcodes of kind "EAN" are read. ErzeugeArt makes this reader again if it is missing.
    FBarcodes = t.BarcodesOfKinds({"EAN"});
    FLieferanten = t.BusinessPartners();
    FPS56File = t.GoodsGroupPrices();
    // Made with empty rules; Auswahl sets the real rules from the settings on each use.
    FAuswahl = std::make_unique<terminal::TArtikelAuswahl>(terminal::AuswahlRegeln{});
  });
}

void TDaudeMDE::Resources_Destroy() {
  Guarded("TDaudeMDE.Resources_Destroy", [&] {
    // Both writers are discarded before the readers are released, so an unfinished file is
    // dropped.
    frWriter.Discard();
    frWriterEAN.Discard();
    FEANDatei.reset();
    FFiliaTab.reset();
    FMandanten.reset();
    FGPData.reset();
    FBarcodes.reset();
    FLieferanten.reset();
    FPS56File.reset();
    FAuswahl.reset();
    FLieferantenTexte.Clear();
  });
  // The base teardown runs after this class's objects are gone, and the trace entry comes last.
  TVODOveerator::Resources_Destroy();
  Guarded("TDaudeMDE.Resources_Destroy", [&] {
    host::Current().Errors().Add(host::LogLevel::Trace, "TDaudeMDE.Resources_Destroy", "",
                                 "TDaudeMDE.Resources_Destroy");
  });
}

void TDaudeMDE::Resources_InitF(std::string_view user_name) {
  TVODOveerator::Resources_InitF(user_name);
  constexpr std::string_view op = "TDaudeMDE.Resources_InitF";
  // Each reader is opened under this operation name; a missing selection is skipped.
  terminal::Oeffne(FFiliaTab, op);
  terminal::Oeffne(FMandanten, op);
  terminal::Oeffne(FGPData, op);
  terminal::Oeffne(FBarcodes, op);
  terminal::Oeffne(FLieferanten, op);
  terminal::Oeffne(FPS56File, op);
  if (FAuswahl) FAuswahl->Oeffnen(op);
}

void TDaudeMDE::Resources_DoneF(std::string_view user_name) {
  constexpr std::string_view op = "TDaudeMDE.Resources_DoneF";
  // Closed in the order they were opened, before the base DoneF runs.
  terminal::Schliesse(FFiliaTab, op);
  terminal::Schliesse(FMandanten, op);
  terminal::Schliesse(FGPData, op);
  terminal::Schliesse(FBarcodes, op);
  terminal::Schliesse(FLieferanten, op);
  terminal::Schliesse(FPS56File, op);
  if (FAuswahl) FAuswahl->Schliessen(op);
  TVODOveerator::Resources_DoneF(user_name);
  Guarded(op, [&] { host::Current().Errors().Add(host::LogLevel::Trace, op, "", op); });
}

// The selection reads single articles through a reader of its own, made on first use.
void TDaudeMDE::AlocArtsimple() {
  Guarded("TDaudeMDE.AlocArtsimple", [&] {
    // It only checks that the selection exists; the throw happens inside Guarded, under this
    // method's name.
    if (!FAuswahl) throw std::logic_error("no article selection");
  });
}

terminal::TArtikelAuswahl& TDaudeMDE::Auswahl() {
  // Unlike AlocArtsimple, this throws outside any Guarded, into the caller's Guarded block.
  if (!FAuswahl) throw std::logic_error("no article selection");
  // Only the column MERKMAL is made of is read (as ErzeugeArtFelderFuellen chooses it).
  host::ArticleColumns spalten;
  if (FBestellNr) {
    spalten.order_no = true;
  } else if (FMerkmal) {
    // Example: MerkmalNr 3 sets bit 1u << 2 = 4. A value outside 1 to 6 reads feature 1.
    spalten.features = 1u << ((FMerkmalNr >= 1 && FMerkmalNr <= 6 ? FMerkmalNr : 1) - 1);
  } else {
    spalten.partners = true;
  }
  // The rules are set on every call, so settings changed since the last run, such as NullBestand
  // or the WGN list, apply.
  FAuswahl->SetzeRegeln({FNullBestand, FWGN, terminal::DaudeTypen(), spalten});
  return *FAuswahl;
}

// ---- the run ----

void TDaudeMDE::FilesClear() {
  Guarded("TDaudeMDE.FilesClear", [&] {
    // The writers are discarded before deleting, so no file left open by an earlier step survives
    // the clearing.
    frWriter.Discard();
    frWriterEAN.Discard();
    const std::filesystem::path folder = host::Current().FileSys().Folder("MDEData");
    framework::DeleteFilesInDirectory(folder, Dateien());
    // What a crashed run left of the files under their temporary names.
    host::RemoveTemporaries(host::Current().FileSys(), folder, Dateien());
  });
}

void TDaudeMDE::Verarbeiten_Start() {
  TVODOveerator::Verarbeiten_Start();
  Guarded("TDaudeMDE.Verarbeiten_Start", [&] {
    FHeute = HeuteText();
    // The progress counts the six files that Dateien lists.
    FFileCount = 6;
    DoProgress();
  });
}

void TDaudeMDE::Verarbeiten() {
  Guarded("TDaudeMDE.Verarbeiten", [&] {
    // Falls back to today when Verarbeiten_Start did not run first.
    if (FHeute.empty()) FHeute = HeuteText();
    using Schritt = void (TDaudeMDE::*)();
    // This order is required: ErzeugeArt starts the EAN file and writes its records, and
    // ErzeugeEAN only completes it.
    for (Schritt s : {&TDaudeMDE::ErzeugeFil, &TDaudeMDE::ErzeugeMit, &TDaudeMDE::ErzeugeArt,
                      &TDaudeMDE::ErzeugeEAN, &TDaudeMDE::ErzeugeWGN}) {
      // A cancel stops before the next file, so FCurFileCount stays at the number of files
      // finished.
      if (Abort()) break;
      (this->*s)();
      ++FCurFileCount;
    }
    // The final progress report is skipped after a cancel.
    if (!Abort()) DoProgress();
  });
}

void TDaudeMDE::Verarbeiten_Ende() {
  TVODOveerator::Verarbeiten_Ende();
  Guarded("TDaudeMDE.Verarbeiten_Ende", [&] {
    // Nothing is checked after a cancel or with MEMINFO off.
    if (Abort() || !FMemInfo) return;
    const int64_t speicher = SpeicherAusText(FMDEMem);
    int64_t summe = 0;
    for (const std::string& name : Dateien()) {
      // GetFileSize gives -1 when a size cannot be read, so only files with a positive size add
      // up.
      const int64_t size = GetFileSize(name);
      if (size > 0) summe += size;
    }
    // The files may take at most a third of the terminal's memory.
    if (speicher / 3 < summe) {
      host::Current().Msgs().Log("VODOVE", kSpeicherZuKlein,
                                 "Dateien " + std::to_string(summe) + " Bytes, Speicher " +
                                     std::to_string(speicher) + " Bytes",
                                 "TDaudeMDE.Verarbeiten_Ende", "warning");
    }
  });
}

int64_t TDaudeMDE::GetFileSize(const std::string& file_name) {
  // -1 is the result when the size cannot be read.
  return Guarded(
      "TDaudeMDE.GetFileSize", [&] { return host::Current().FileSys().Size(Pfad(file_name)); },
      int64_t{-1});
}

std::filesystem::path TDaudeMDE::Pfad(const std::string& name) {
  return host::Current().FileSys().Folder("MDEData") / name;
}

// ---- common steps of every file ----

void TDaudeMDE::DateiBeginnen(Datei& d, const std::string& name,
                              const std::vector<std::string>& fields) {
  // Drops any leftover from a previous file on the same writer. The file is not opened here:
  // SchreibeSatz opens it on the first record, so a file with no records is never created.
  d.writer.Discard();
  d.writer.Reset();
  d.writer.SetFields(fields);
  d.writer.SetFileName(Pfad(name));
  d.writer.SetRecordEnd("[CrLf]");
  // Resets the flags so a failure of an earlier file does not carry over.
  d.defekt = false;
  d.gemeldet = false;
}

void TDaudeMDE::MeldeFehler(Datei& d, std::string_view text) {
  // Every failure is logged as a message with the file's code.
  host::Current().Msgs().Log("VODOVE", d.code, text, d.operation, "error");
  // A file that could not be written is an error of the run, not only a message; once per file
  // is enough there.
  if (d.gemeldet) return;
  d.gemeldet = true;
  host::Current().Errors().Add(host::LogLevel::Error, d.operation, "",
                               "VODOVE " + std::to_string(d.code) + ": " + std::string(text));
}

bool TDaudeMDE::SchreibeSatz(Datei& d, const std::vector<std::string>& values) {
  // A given-up file refuses every further record without new messages.
  if (d.defekt) return false;
  // Opens on the first record. If the open fails, the file is marked broken for good.
  if (!d.writer.IsOpen() && !d.writer.Open()) {
    d.defekt = true;
    MeldeFehler(d, d.writer.LastError());
    return false;
  }
  if (d.writer.WriteRecord(values)) return true;
  MeldeFehler(d, d.writer.LastError());
  if (!d.writer.Broken()) return true;  // only this record was refused
  // The file lost data and can never be completed: it is given up at this first failure, and
  // the run goes on with the next file.
  d.defekt = true;
  d.writer.Discard();
  return false;
}

void TDaudeMDE::DateiBeenden(Datei& d) {
  // A file that never got a record, or was discarded after a failure, is not closed or reported.
  if (!d.writer.IsOpen()) return;
  if (!d.writer.Close()) MeldeFehler(d, d.writer.LastError());
  // Reports how many characters the writer replaced, naming the file.
  if (d.writer.ReplacedCharacters() > 0) {
    host::Current().Errors().Add(
        host::LogLevel::Info, d.operation, "",
        terminal::ErsetzteZeichenText(d.writer.ReplacedCharacters(),
                                      d.writer.FileName().filename().string()));
  }
}

void TDaudeMDE::WriteEmptyFile() {
  WriteEmptyFile(frWriter);
}

void TDaudeMDE::WriteEmptyFile(platform::RecordWriter& writer) {
  Guarded("TDaudeMDE.WriteEmptyFile", [&] {
    // The empty file holds a single CR LF so that it exists even without records. The chain stops
    // at the first failing step.
    const bool ok = writer.Open() && writer.WriteRaw("\r\n") && writer.Close();
    if (!ok) {
      // A temporary Datei gives the failure the empty-file code and this operation name.
      Datei d{writer, kFehlerLeereDatei, "TDaudeMDE.WriteEmptyFile"};
      MeldeFehler(d, writer.LastError());
      writer.Discard();
    }
  });
}

// ---- the files ----

void TDaudeMDE::ErzeugeFil() {
  constexpr std::string_view op = "TDaudeMDE.ErzeugeFil";
  Guarded(op, [&] {
    // The shared frWriter serves this file, and the branch table is read whole after ClearRange.
    Datei d{frWriter, kFehlerFilMit, op};
    DateiBeginnen(d, kFilstamm, {"FIL=4", "ORT=40", "STRASSE=40"});
    SetFileName(kFilstamm);
    FFiliaTab->ClearRange();
    for (bool ok = FFiliaTab->First(); ok; ok = FFiliaTab->Next()) {
      if (!Progress()) break;
      const host::Branch& b = FFiliaTab->Current();
      // Example: branch 7 in "12345" "Town" at "Main St" "3" gives "0007", "12345 Town", "Main St
      // 3".
      scWriteFields = {Zahl(b.branch_no, 4), Verbinde(b.address.postcode, b.address.city),
                       Verbinde(b.address.street, b.address.house_no)};
      // Stops only when the file can take no more records; a single refused record does not stop
      // it.
      if (!SchreibeSatz(d, scWriteFields)) break;
    }
    DateiBeenden(d);
  });
  // Only a failed file is still open here; it is not published.
  frWriter.Discard();
}

void TDaudeMDE::ErzeugeMit() {
  constexpr std::string_view op = "TDaudeMDE.ErzeugeMit";
  Guarded(op, [&] {
    Datei d{frWriter, kFehlerFilMit, op};
    DateiBeginnen(d, kMabstamm, {"MITA=4", "NAME=40", "VORNAME=40"});
    SetFileName(kMabstamm);
    FMandanten->ClearRange();
    // weiter carries a cancel or a file failure out of the inner staff loop, which break alone
    // would not leave.
    bool weiter = true;
    for (bool ok = FMandanten->First(); ok && weiter; ok = FMandanten->Next()) {
      const int64_t mandant = FMandanten->Current().client_no;
      // Staff are read one client at a time: the range narrows the staff reader to this client
      // number.
      FGPData->SetRange({mandant}, {mandant});
      for (bool m = FGPData->First(); m; m = FGPData->Next()) {
        if (!Progress()) {
          weiter = false;
          break;
        }
        const host::Staff& s = FGPData->Current();
        scWriteFields = {Zahl(s.staff_no, 4), s.surname, s.first_name};
        if (!SchreibeSatz(d, scWriteFields)) {
          weiter = false;
          break;
        }
      }
    }
    DateiBeenden(d);
  });
  frWriter.Discard();
}

void TDaudeMDE::ErzeugeArt() {
  constexpr std::string_view op = "TDaudeMDE.ErzeugeArt";
  Guarded(op, [&] {
    Datei art{frWriter, kFehlerArt, op};
    DateiBeginnen(art, kArtstamm, {"ARTNU=9", "GROESSE=3", "MERKMAL=20", "SVK=7"});
    // The EAN file is filled in the same pass; ErzeugeEAN completes it.
    FEANDatei.emplace(Datei{frWriterEAN, kFehlerEAN, "TDaudeMDE.ErzeugeEAN"});
    DateiBeginnen(*FEANDatei, kEanstamm, {"EAN=13", "ARTNU=9", "GROESSE=3"});
    SetFileName(kArtstamm);

    // The selection's rules follow the current settings; see Auswahl.
    terminal::TArtikelAuswahl& auswahl = Auswahl();
    // Prices are of the "calc" kind with KVKSTATTSVK, otherwise "retail", valid on FHeute.
    terminal::TPreisAuswahl preise(FKVKstattSVK ? "calc" : "retail", 0, FHeute);
    std::optional<TArtikelFolge<host::Barcode>> barcodes;
    if (FEANExport) {
      // The barcode reader may have been released or never made; it is made and opened here only
      // when EANs are exported.
      if (!FBarcodes) FBarcodes = host::Current().Data().BarcodesOfKinds({"EAN"});
      if (!FBarcodes->IsOpen()) FBarcodes->Open();
      // TArtikelFolge reads the barcodes in one pass as long as the article ids come in ascending
      // order.
      barcodes.emplace(*FBarcodes);
    }
    // The pass goes on while one of the two files can still take records.
    auto weiter = [&] { return !art.defekt || (FEANExport && !FEANDatei->defekt); };

    // The loop ends when both files are given up, or when the article file alone is given up if
    // EANs are off.
    for (auswahl.Beginnen(); auswahl.Weiter() && weiter();) {
      if (!Progress()) break;
      // Articles the selection does not choose are skipped.
      if (!auswahl.Gewaehlt()) continue;
      const host::ArticleCore& a = auswahl.Artikel();
      const host::SizeRun* run = auswahl.Groessenlauf(auswahl.GroessenlaufIndex(a.size_run_id));
      const std::vector<terminal::Preis>& p = preise.Lesen(a.id);
      // Without a size run, or with fewer than two positions, the article gets one record with
      // size "XXX", priced at the run's first position or at 0.
      if (!run || run->positions.size() < 2) {
        ErzeugeArtFelderFuellen(a, "XXX", run ? run->FirstPosition() : 0, p);
        SchreibeSatz(art, scWriteFields);
      } else {
        // Writes one record per size position; a position without an entry gets size "000". The
        // loop stops once the article file is given up.
        for (int pos = run->FirstPosition(); pos <= run->LastPosition() && !art.defekt; ++pos) {
          const host::SizePosition* size = run->At(pos);
          ErzeugeArtFelderFuellen(a, Zahl(size ? size->size_number : 0, 3), pos, p);
          SchreibeSatz(art, scWriteFields);
        }
      }
      // The EAN records follow the article records of the same article.
      if (!FEANExport || FEANDatei->defekt) continue;
      // Without a size run no EAN can be placed, so a warning names the size-run id.
      if (!run) {
        host::Current().Errors().Add(host::LogLevel::Warning, FEANDatei->operation, "",
                                     "GGFILE:" + a.size_run_id);
        continue;
      }
      FEANs.clear();
      // Collects this article's barcodes into FEANs, which is cleared for each article.
      barcodes->Zeilen(a.id, [&](const host::Barcode& b) { FEANs.push_back(b); });
      SchreibeEANs(*FEANDatei, *run, a.article_number);
    }
    DateiBeenden(art);
  });
  frWriter.Discard();
}

bool TDaudeMDE::SchreibeEANs(Datei& d, const host::SizeRun& run,
                             const std::string& article_number) {
  // Records come out by size position, and within a position in the order the barcodes were read.
  for (int p = run.FirstPosition(); p <= run.LastPosition(); ++p) {
    const host::SizePosition* size = run.At(p);
    if (!size) continue;
    for (const host::Barcode& bc : FEANs) {
      if (bc.size_position != p) continue;
      const std::string_view ean = Trim(bc.code);
      // Blank codes and codes that fail the EAN check are skipped without a message.
      if (ean.empty() || !host::EanCheck(ean)) continue;
      FEANFelder = {std::string(ean), article_number, Zahl(size->size_number, 3)};
      // Stops at the first record the file can no longer take.
      if (!SchreibeSatz(d, FEANFelder)) return false;
    }
  }
  return true;
}

void TDaudeMDE::ErzeugeArtFelderFuellen(const host::ArticleCore& art, std::string groesse,
                                        int position, const std::vector<terminal::Preis>& preise) {
  std::string merkmal;
  // The MERKMAL text follows the same choice as the columns that Auswahl reads.
  if (FBestellNr) {
    merkmal = art.order_no;
  } else if (FMerkmal) {
    // Feature numbers outside 1 to 6 fall back to the first feature.
    const int nr = FMerkmalNr >= 1 && FMerkmalNr <= 6 ? FMerkmalNr : 1;
    merkmal = art.features[static_cast<size_t>(nr - 1)];
  } else {
    // Example: supplier text "12" with supplier article number "A-55" gives "12 A-55".
    merkmal = LieferantenText(art.supplier_partner_no) + " " + art.supplier_article_no;
  }
  // FuerPosition picks the price for the size position, which is written at 7 digits.
  scWriteFields = {art.article_number, std::move(groesse), std::move(merkmal),
                   Zahl(terminal::TPreisAuswahl::FuerPosition(preise, position), 7)};
}

void TDaudeMDE::ErzeugeEAN() {
  constexpr std::string_view op = "TDaudeMDE.ErzeugeEAN";
  Guarded(op, [&] {
    SetFileName(kEanstamm);
    // Its records were written in the article pass; it is started here when that pass did not.
    if (!FEANDatei) {
      FEANDatei.emplace(Datei{frWriterEAN, kFehlerEAN, op});
      DateiBeginnen(*FEANDatei, kEanstamm, {"EAN=13", "ARTNU=9", "GROESSE=3"});
    }
    // A file that could not be opened is not tried again as an empty one.
    if (Abort() || frWriterEAN.IsOpen() || FEANDatei->defekt) {
      DateiBeenden(*FEANDatei);
    } else {
      // No record was written, so an empty file is written to make sure the file exists.
      WriteEmptyFile(frWriterEAN);
    }
  });
  // The writer and the Datei are cleared so the next run starts the EAN file anew.
  frWriterEAN.Discard();
  FEANDatei.reset();
}

void TDaudeMDE::ErzeugeWGN() {
  constexpr std::string_view op = "TDaudeMDE.ErzeugeWGN";
  Guarded(op, [&] {
    Datei d{frWriter, kFehlerWGN, op};
    DateiBeginnen(d, kWgrstamm, {"WGN=6", "SVK=7", "ARTNU=9"});
    SetFileName(kWgrstamm);
    terminal::TArtikelAuswahl& auswahl = Auswahl();
    std::optional<terminal::TPreisAuswahl> preise;
    FPS56File->ClearRange();
    for (bool ok = FPS56File->First(); ok; ok = FPS56File->Next()) {
      if (!Progress()) break;
      const host::GoodsGroupPrice& e = FPS56File->Current();
      // Entries whose article fails the stock test or the goods-group test are left out.
      if (!BestandTest(e.article_id) || !WGNTest(e.article_id)) continue;
      AlocArtsimple();
      // A missing article still gives a record, with an empty ARTNU.
      const host::ArticleCore* art = auswahl.Finde(e.article_id);
      // Starts from the entry's own retail price, as cents.
      int64_t svk = platform::Cents(e.retail_price);
      // With KVKSTATTSVK, the calc price of the article's first size position replaces it; the
      // price is 0 when the article is not found.
      if (FKVKstattSVK) {
        svk = 0;
        if (art) {
          const host::SizeRun* run =
              auswahl.Groessenlauf(auswahl.GroessenlaufIndex(art->size_run_id));
          // The calc price selection is made once, at the first entry that needs it.
          if (!preise) preise.emplace("calc", 0, FHeute);
          svk = terminal::TPreisAuswahl::FuerPosition(preise->LesenEinzeln(e.article_id),
                                                      run ? run->FirstPosition() : 0);
        }
      }
      scWriteFields = {e.goods_group_no, Zahl(svk, 7), art ? art->article_number : std::string()};
      if (!SchreibeSatz(d, scWriteFields)) break;
    }
    // Without any record the writer was never opened, so an empty file is written instead.
    if (Abort() || frWriter.IsOpen() || d.defekt) {
      DateiBeenden(d);
    } else {
      WriteEmptyFile();
    }
  });
  frWriter.Discard();
}

// ---- tests and look-ups ----

bool TDaudeMDE::BestandTest(int64_t key) {
  // The false passed to Guarded is the result when the test cannot run, so such an article is left
  // out.
  return Guarded(
      "TDaudeMDE.BestandTest", [&] { return Auswahl().BestandTest(key); }, false);
}

bool TDaudeMDE::WGNTest(int64_t key) {
  return Guarded(
      "TDaudeMDE.WGNTest", [&] { return Auswahl().WGNTest(key); }, false);
}

// The supplier's short number, or its business-partner number when it has none.
std::string TDaudeMDE::LieferantenText(int64_t partner_no) {
  std::string text;
  // Each partner number is looked up once until Resources_Destroy clears the cache.
  if (FLieferantenTexte.TryGetValue(partner_no, text)) return text;
  int64_t nummer = partner_no;
  // Partner 0 is not looked up and gives "0". An unknown partner, or one without a short number,
  // gives its own number; for example, 4711 with short number 12 gives "12".
  if (partner_no != 0 && FLieferanten->Find({partner_no})) {
    const host::BusinessPartner& p = FLieferanten->Current();
    if (p.short_no != 0) nummer = p.short_no;
  }
  text = std::to_string(nummer);
  // The fallback text is cached too, so a missing partner is not searched again.
  FLieferantenTexte.Add(partner_no, text);
  return text;
}

}  // namespace vela::generators
