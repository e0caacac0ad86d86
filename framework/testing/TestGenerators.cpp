/*
 * Implements a configurable test generator that the runner drives through the framework's hooks.
 * Config_Load reads the properties from strConfig after the base load, and Config_Save writes them
 * back before the base save. The resource and cleanup hooks only count their calls for the tests.
 * Verarbeiten writes a run-info file, may open a run log, log a warning or throw on purpose, then
 * writes one or several files of numbered lines, reporting Progress() per line. One class serves
 * both registered classes, an exporter of kind 0 and an importer of kind 57, told apart only by
 * the class record passed to the constructor.
 */
#include "framework/testing/TestGenerators.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "framework/Guarded.h"
#include "framework/Registry.h"
#include "framework/VODOveeratorEdit.h"
#include "host/Host.h"
#include "host/SafeFile.h"

namespace vela::testing {

using framework::Guarded;

// Built once on first use; the create lambda calls Class() again and gets the same static record,
// so every instance it makes refers to this one object.
const framework::TVODOveeratorClass& TTestGen::Class() {
  static const framework::TVODOveeratorClass cls{
      .name = "TTestGen",
      .create = [] { return std::make_unique<TTestGen>(Class()); },
      .kind = 0,
  };
  return cls;
}

// Same pattern as Class(), but with kind 57, and created instances get the import record.
const framework::TVODOveeratorClass& TTestGen::ImportClass() {
  static const framework::TVODOveeratorClass cls{
      .name = "TTestImport",
      .create = [] { return std::make_unique<TTestGen>(ImportClass()); },
      .kind = 57,
  };
  return cls;
}

// The base load runs first so strConfig holds the stored entries. Numeric and DATEI keys leave the
// member defaults in place when absent. FEHLER, PROTOKOLL and ANBIETEN are true only for exactly
// "J", and WARNUNG is read without a Has check.
void TTestGen::Config_Load(std::string_view name) {
  TVODOveerator::Config_Load(name);
  Guarded("TTestGen.Config_Load", [&] {
    if (strConfig.Has("DATEI")) FDatei = strConfig.Value("DATEI");
    if (strConfig.Has("ANZAHL")) FAnzahl = std::stoi(strConfig.Value("ANZAHL"));
    FFehler = strConfig.Value("FEHLER") == "J";
    if (strConfig.Has("WARTEN")) FWartenMs = std::stoi(strConfig.Value("WARTEN"));
    if (strConfig.Has("DATEIEN")) FDateien = std::stoi(strConfig.Value("DATEIEN"));
    FWarnung = strConfig.Value("WARNUNG");
    FProtokoll = strConfig.Value("PROTOKOLL") == "J";
    FAnbieten = strConfig.Value("ANBIETEN") == "J";
    FListe = strConfig.ReadList("LISTE");
  });
}

// With fail_config_save set, the throw comes before strConfig is cleared, so it keeps its previous
// entries. Otherwise all entries are rebuilt before the base save stores them, and DATEIEN,
// WARNUNG, PROTOKOLL and ANBIETEN are written only when set.
void TTestGen::Config_Save(std::string_view name) {
  Guarded("TTestGen.Config_Save", [&] {
    if (fail_config_save) throw std::runtime_error("Speichern fehlgeschlagen");
    strConfig.Clear();
    strConfig.Add("DATEI", FDatei);
    strConfig.Add("ANZAHL", std::to_string(FAnzahl));
    strConfig.Add("FEHLER", FFehler ? "J" : "N");
    strConfig.Add("WARTEN", std::to_string(FWartenMs));
    if (FDateien > 0) strConfig.Add("DATEIEN", std::to_string(FDateien));
    if (!FWarnung.empty()) strConfig.Add("WARNUNG", FWarnung);
    if (FProtokoll) strConfig.Add("PROTOKOLL", "J");
    if (FAnbieten) strConfig.Add("ANBIETEN", "J");
    strConfig.WriteList("LISTE", FListe);
    TVODOveerator::Config_Save(name);
  });
}

void TTestGen::Resources_Create() {
  TVODOveerator::Resources_Create();
  // Counted after the base call, while Resources_Destroy counts before its base call, so each
  // counter changes with the generator's own part of the hook.
  ++resources_created;
}

void TTestGen::Resources_Destroy() {
  ++resources_destroyed;
  TVODOveerator::Resources_Destroy();
}

void TTestGen::FilesClear() {
  Guarded("TTestGen.FilesClear", [&] {
    ++files_clear_calls;
    // The pattern matches the default DATEI and the numbered names built from it, such as
    // testgen-1.txt, but not lauf-info.txt.
    framework::DeleteFilesInDirectory(host::Current().FileSys().Folder("MDEData"),
                                      {"testgen*.txt"});
  });
}

void TTestGen::AufraeumenNachVerarbeitung() {
  ++aufraeumen_calls;
}

void TTestGen::NutzerZeitraum(framework::TDateTime von, framework::TDateTime bis,
                              const std::string& pfad) {
  // Kept only so that Verarbeiten can write the period and path into lauf-info.txt.
  von_ = von;
  bis_ = bis;
  pfad_ = pfad;
}

// Deliberately unguarded: a generator whose error escapes its run, which the runner survives.
void TTestGen::Verarbeiten() {
  const std::filesystem::path folder = host::Current().FileSys().Folder("MDEData");
  {
    // Written and closed in its own block before anything can throw, so the file exists even when
    // FEHLER makes the run fail.
    std::ofstream info(folder / "lauf-info.txt", std::ios::trunc);
    // For floating values of von and bis, this gives 17 significant digits instead of the stream's
    // default 6.
    info.precision(17);
    info << "batch=" << (BatchMode() ? 1 : 0) << "\nuser=" << FCfgUsername << "\nvon=" << von_
         << "\nbis=" << bis_ << "\npfad=" << pfad_ << "\nliste=" << FListe.size() << "\n";
  }
  if (FAnbieten) OfferDownload(folder / "lauf-info.txt");
  if (FProtokoll) {
    FLogFile =
        std::make_unique<host::RunLogFile>(host::Current().FileSys().Folder("LOG") / "testgen.log");
    FLogFile->Header("Testgenerator");
  }
  if (!FWarnung.empty()) {
    host::Current().Errors().Add(host::LogLevel::Warning, "TTestGen.Verarbeiten", "", FWarnung);
  }
  // Thrown after lauf-info.txt, the run log header and the warning, but before any data file is
  // written.
  if (FFehler) throw std::runtime_error("Testfehler in Verarbeiten");
  // files is at least 1. With DATEIEN 0, DATEI itself is written once; with DATEIEN 3, three
  // numbered files are written. FFileCount is set only in the numbered case.
  const int files = std::max(FDateien, 1);
  if (FDateien > 0) FFileCount = FDateien;
  for (int f = 0; f < files && !Abort(); ++f) {
    std::filesystem::path out = folder / FDatei;
    if (FDateien > 0) {
      const std::filesystem::path name(FDatei);
      // For example, DATEI "testgen.txt" with f = 0 gives "testgen-1.txt": stem, dash, index from
      // 1, extension.
      out =
          folder / (name.stem().string() + "-" + std::to_string(f + 1) + name.extension().string());
      FCurFileCount = f + 1;
    }
    SetFileName(out);
    if (FAnbieten) OfferDownload(out);
    if (FLogFile) FLogFile->Line("Schreibe " + out.string());
    if (FDateien > 0) {
      // Several files are written the way exports write theirs: complete or not at all.
      host::SafeFile file(host::Current().FileSys(), out);
      for (int i = 0; i < FAnzahl; ++i) {
        file.Write("Satz " + std::to_string(i) + "\n");
        // A false Progress() stops the lines of this file; the outer loop then checks Abort()
        // before starting the next file.
        if (!Progress()) break;
        if (FWartenMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(FWartenMs));
      }
      // On a cancel the safe file gets no Commit. The plain-file branch below has no such step, so
      // a cancelled single file keeps the lines written so far.
      if (!Abort()) file.Commit();
    } else {
      std::ofstream file(out, std::ios::trunc);
      for (int i = 0; i < FAnzahl; ++i) {
        // Flushed per line, so the lines already written are on disk during WARTEN pauses and
        // after a cancel.
        file << "Satz " << i << '\n' << std::flush;
        if (!Progress()) break;
        if (FWartenMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(FWartenMs));
      }
    }
  }
}

// A function-local static is initialised once per process, even with repeated or concurrent calls,
// so the two classes are registered once. The exporter gets TVODOveeratorEdit as its editor and
// the importer gets nullptr.
void RegisterTestGenerators() {
  static const bool registered = [] {
    framework::RegisterVODOveerator(TTestGen::Class(), &framework::TVODOveeratorEdit::Class());
    framework::RegisterVODOveerator(TTestGen::ImportClass(), nullptr);
    return true;
  }();
  (void)registered;
}

}  // namespace vela::testing
