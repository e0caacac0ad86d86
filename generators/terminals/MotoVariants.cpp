/*
 * Builds the class descriptors of the three TMotoMDE variants and the overrides of TKlauserMDE and
 * TNBInvAuf. Each descriptor points at TMotoMDE's settings binding, so all variants read and write
 * the same keys. TKlauserMDE appends a currency parameter after the base parameters and writes
 * price records per branch, using look-ups cached for the run. It then copies the finished file
 * into a local folder taken from the settings file and deletes the source. TNBInvAuf appends the
 * customer parameter, packs the export into a zip and deletes the plain file, then uploads the zip
 * or copies it into the export folder. Each step runs inside Guarded under its own operation name.
 */
#include "generators/terminals/MotoVariants.h"

#include <algorithm>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
namespace fs = std::filesystem;

// ---- TAndroidMDE ----

const framework::TVODOveeratorClass& TAndroidMDE::Class() {
  // A function-local static, built on the first call. The create lambda calls Class() only later,
  // so it gets this same object back.
  static const framework::TVODOveeratorClass cls{
      .name = "TAndroidMDE",
      .create = [] { return std::make_unique<TAndroidMDE>(Class()); },
      .kind = 2,
      .settings_binding = &TMotoMDE::Einstellungen(),
  };
  return cls;
}

// ---- TKlauserMDE ----

const framework::TVODOveeratorClass& TKlauserMDE::Class() {
  static const framework::TVODOveeratorClass cls{
      .name = "TKlauserMDE",
      .create = [] { return std::make_unique<TKlauserMDE>(Class()); },
      .kind = 3,
      .settings_binding = &TMotoMDE::Einstellungen(),
  };
  return cls;
}

// Set in the constructor, before any run, so the base class writes its temporary and final files
// under these names.
TKlauserMDE::TKlauserMDE(const framework::TVODOveeratorClass& cls) : TMotoMDE(cls) {
  FExportfilename = "klausmde.mde";
  FExportfilename_Tmp = "klausmde.tmp";
}

void TKlauserMDE::ErzeugeParam() {
  // The base parameters are written first, so the currency record follows them in the file.
  TMotoMDE::ErzeugeParam();
  Guarded("TKlauserMDE.ErzeugeParam", [&] {
    AppendWhenNotActive();
    DoWriteParam("WAEHRUNG", host::Current().Context().Currency());
    CloseAndCutWhenActive();
  });
}

bool TKlauserMDE::PreiseLesen(int64_t article_id, int branch_no, bool kvk,
                              std::vector<terminal::Preis>& out) {
  // One look-up per branch and kind, each read beside the ascending article list.
  const auto at = std::find(FPreisFilialen.begin(), FPreisFilialen.end(), branch_no);
  // Each branch owns two slots, retail at 2i and calculation at 2i+1, in order of first use. For
  // an unknown branch, at minus begin equals the current list size, so the index already points at
  // the two slots appended just below. With branches 0 and 1 known, a new branch 5 gets slots 4
  // and 5.
  const size_t index = 2 * static_cast<size_t>(at - FPreisFilialen.begin()) + (kvk ? 1 : 0);
  if (at == FPreisFilialen.end()) {
    FPreisFilialen.push_back(branch_no);
    FPreisAuswahl.push_back(
        std::make_unique<terminal::TPreisAuswahl>("retail", branch_no, Heute()));
    FPreisAuswahl.push_back(std::make_unique<terminal::TPreisAuswahl>("calc", branch_no, Heute()));
  }
  out = terminal::TPreisAuswahl::Bereiche(FPreisAuswahl[index]->Lesen(article_id));
  // A branch without a price of its own of that kind sells at the company's (branch 0).
  if (out.empty() && branch_no != 0) return PreiseLesen(article_id, 0, kvk, out);
  return !out.empty();
}

bool TKlauserMDE::SchreibePreise(const TMotoArtKernDaten& k, int branch_no, const char* art,
                                 const std::vector<terminal::Preis>& preise) {
  // As in the base file: the ranges follow one another from the first size of the size run.
  const host::SizeRun* run = Groessenlauf(k.GGIndex);
  // The first range starts at the size run's first position, or, without a run, at the first
  // price's own value. This needs a non-empty list, which callers guarantee by writing only after
  // PreiseLesen returned true.
  int von = run ? run->FirstPosition() : preise.front().first;
  for (const terminal::Preis& p : preise) {
    // Whole cents, split into 6 digits of units and 2 of cents. For example, 89.95 becomes 8995
    // and is written as "000089" and "95".
    const int64_t cent = platform::Cents(p.amount);
    if (!Schreibe(TMotoZeile("#PREI#")
                      .Text(k.ArtNu, 35)
                      .Zahl(branch_no, 4)
                      .Text(art, 1)
                      .Zahl(von, 2)
                      .Zahl(p.last, 2)
                      .Zahl(cent / 100, 6)
                      .Zahl(cent % 100, 2))) {
      // The first failed write stops this article and, through ErzeugePreise, all remaining ones.
      return false;
    }
    // For example, ranges ending at 2 and at 3 give the records 01–02 and 03–03.
    von = p.last + 1;
  }
  return true;
}

bool TKlauserMDE::ErzeugeSVK(const TMotoArtKernDaten& k, int branch_no,
                             const std::vector<terminal::Preis>& preise) {
  return SchreibePreise(k, branch_no, "S", preise);
}

bool TKlauserMDE::ErzeugeKVK(const TMotoArtKernDaten& k, int branch_no,
                             const std::vector<terminal::Preis>& preise) {
  return SchreibePreise(k, branch_no, "R", preise);
}

void TKlauserMDE::ErzeugePreise() {
  constexpr std::string_view op = "TKlauserMDE.ErzeugePreise";
  Guarded(op, [&] {
    AbschnittBeginnen("Preise");
    std::vector<int> filialen;
    for (const std::string& f : Fil()) {
      // Entries that are not integers or lie outside int are skipped; "Fil0=0", "Fil1=1" gives
      // branches 0 and 1.
      const std::optional<int64_t> n = platform::TryParseInt(platform::Trim(f));
      if (n && *n >= INT32_MIN && *n <= INT32_MAX) filialen.push_back(static_cast<int>(*n));
    }
    // Without any usable branch, only the company's prices (branch 0) are written.
    if (filialen.empty()) filialen.push_back(0);
    // Both lists are cleared together: the slot index in PreiseLesen depends on their staying in
    // step, and look-ups from an earlier run must not be reused.
    FPreisAuswahl.clear();
    FPreisFilialen.clear();
    std::vector<terminal::Preis> svk, kvk;
    bool weiter = true;
    for (int i = 0; weiter && i < FArtKernDaten.Count(); ++i) {
      const TMotoArtKernDaten& k = FArtKernDaten[i];
      for (int fil : filialen) {
        // An article without a retail price in this branch gets no records here. A calculation
        // price is written only after its retail record was written.
        if (!PreiseLesen(k.ArtikelKey, fil, false, svk)) continue;
        weiter = ErzeugeSVK(k, fil, svk);
        if (weiter && PreiseLesen(k.ArtikelKey, fil, true, kvk)) weiter = ErzeugeKVK(k, fil, kvk);
        if (!weiter) break;
      }
    }
    AbschnittBeenden(op);
  });
  // The look-ups are released once the section is done.
  FPreisAuswahl.clear();
  Guarded(op, [&] { CloseAndCutWhenActive(); });
}

void TKlauserMDE::Ausliefern() {
  Guarded("TKlauserMDE.Verarbeiten", [&] {
    LogFile_Init();
    const std::string ziel =
        host::Current().Settings().Get("STANDARD", "KLAUSER", "Lokalverzeichnis");
    // With no target, a target that is "MDEData" itself, or a cancelled run, the file stays in
    // "MDEData" untouched.
    if (ziel.empty() || IstMDEData(ziel) || Abort()) return;
    const fs::path quelle = Pfad(FExportfilename);
    LogZeile("Kopiere Datei " + quelle.string() + " nach " + ziel);
    std::string fehler;
    // On failure the source stays and the error goes both into the run log and into the error
    // entries, with the copy's own error text.
    if (!KopiereInVerzeichnis(quelle, ziel, &fehler)) {
      if (FLogFile) FLogFile->ErrorLine("Kopieren NICHT erfolgreich");
      host::Current().Errors().Add(
          host::LogLevel::Error, "TKlauserMDE.Verarbeiten", "",
          "Kopieren NICHT erfolgreich: " + FExportfilename + " -> " + ziel + ": " + fehler);
      return;
    }
    LogZeile("Lösche Datei " + quelle.string());
    // The source is deleted only after a successful copy.
    LoescheDatei(quelle, "TKlauserMDE.Verarbeiten");
  });
}

// ---- TNBInvAuf ----

const framework::TVODOveeratorClass& TNBInvAuf::Class() {
  static const framework::TVODOveeratorClass cls{
      .name = "TNBInvAuf",
      .create = [] { return std::make_unique<TNBInvAuf>(Class()); },
      .kind = 4,
      .settings_binding = &TMotoMDE::Einstellungen(),
  };
  return cls;
}

TNBInvAuf::TNBInvAuf(const framework::TVODOveeratorClass& cls) : TMotoMDE(cls) {
  FExportfilename = "nbinvsta.inv";
  FExportfilename_Tmp = "nbinvsta.tmp";
  FZipFilename = "nbinvsta.zip";
}

void TNBInvAuf::ErzeugeParam() {
  TMotoMDE::ErzeugeParam();
  Guarded("TNBInvAuf.ErzeugeParam", [&] {
    AppendWhenNotActive();
    DoWriteParam("KUNDKENN", host::Current().Context().Data().customer_id);
    CloseAndCutWhenActive();
  });
}

void TNBInvAuf::Ausliefern() {
  Guarded("TNBInvAuf.Verarbeiten", [&] {
    LogFile_Init();
    std::string datei = FExportfilename;
    // Packs only when a zip name is set and the run was not cancelled.
    if (!FZipFilename.empty() && !Abort()) {
      LogZeile("Packe Datei " + Pfad(datei).string() + " nach " + Pfad(FZipFilename).string());
      if (!Datei_Zippen()) {
        // Nothing half-packed goes out; the export file stays for the next attempt.
        if (FLogFile) FLogFile->ErrorLine("Packen NICHT erfolgreich");
        return;
      }
      LogZeile("Lösche Datei " + Pfad(datei).string());
      LoescheDatei(Pfad(datei), "TNBInvAuf.Verarbeiten");
      // From here on, the zip is what gets delivered.
      datei = FZipFilename;
    }
    if (FTPUpload()) {
      // On a failed upload only the error line is added here; the file in "MDEData" is not deleted
      // by this method.
      if (!Abort() && !TMotoMDE::FTPUpload(Pfad(datei))) {
        if (FLogFile) FLogFile->ErrorLine("Fehler bei Upload Datei auf FTP");
      }
    } else if (!ExportVerzeichnis().empty() && !IstMDEData(ExportVerzeichnis()) && !Abort()) {
      LogZeile("Kopiere Datei " + Pfad(datei).string() + " nach " + ExportVerzeichnis());
      std::string fehler;
      if (KopiereInVerzeichnis(Pfad(datei), ExportVerzeichnis(), &fehler)) {
        LogZeile("Lösche Datei " + Pfad(datei).string());
        // The local file is deleted only after a successful copy; on failure it stays and the
        // error is recorded.
        LoescheDatei(Pfad(datei), "TNBInvAuf.Verarbeiten");
      } else {
        if (FLogFile) FLogFile->ErrorLine("Kopieren NICHT erfolgreich");
        host::Current().Errors().Add(
            host::LogLevel::Error, "TNBInvAuf.Verarbeiten", "",
            "Kopieren NICHT erfolgreich: " + datei + " -> " + ExportVerzeichnis() + ": " + fehler);
      }
    }
  });
}

}  // namespace vela::generators
