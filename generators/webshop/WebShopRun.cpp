// TWebShop: the run in its steps, the import program before it, the activity and the run log.
#include <filesystem>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Host.h"
#include "host/Launcher.h"
#include "host/Names.h"

namespace vela::generators {

using framework::Guarded;

namespace {

// A run log above this size is moved aside at the start of a run, so that the lines of every
// article cannot fill the disk.
constexpr int64_t kLogGrenze = int64_t{64} << 20;

// Runs its function when the scope is left, however it is left.
template <class F>
class BeimVerlassen {
 public:
  explicit BeimVerlassen(F f) : f_(std::move(f)) {}
  ~BeimVerlassen() { f_(); }
  BeimVerlassen(const BeimVerlassen&) = delete;
  BeimVerlassen& operator=(const BeimVerlassen&) = delete;

 private:
  F f_;
};

// A configuration user as part of a file name.
std::string AlsDateiname(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '/' || c == '\0' || c == '\\') c = '_';
  }
  return out;
}

}  // namespace

void TWebShop::Verarbeiten() {
  Guarded("TWebShop.Verarbeiten", [&] {
    FAnzArtikel = 0;
    FAnzKatalogArtikel = 0;
    FAnzBelege = 0;
    FAnzArtikelVerworfenMinBest = 0;
    FNeueArtikel.clear();
    FEsGibtDifferenzen = false;
    FLoeschschutzAngehalten = false;
    FArtikelDateiGespeichert = false;
    FArtikelBuchungenOffen = false;
    FArtikelDateiGueltig = true;
    FZipOk = false;
    FZipFileName.clear();
    host::Current().Context().SetBatchMode(FBatchMode);
    if (FBatchMode) Batchschalter_auslesen();
    if (!Abort()) Import_Wenn_Gewuenscht();
    if (!Abort() && (FExportArtikelData || FExportBelegData)) {
      // The activity runs as a bracket: it ends however the block below is left.
      const int64_t aktivitaet = Guarded(
          "TWebShop.Verarbeiten.Aktivitaet",
          [&] { return host::Current().Data().StartActivity("EXPONLINESHOP", FCfgUsername, 120); },
          int64_t{0});
      BeimVerlassen ende([&] {
        if (aktivitaet == 0) return;
        Guarded("TWebShop.Verarbeiten.Aktivitaet", [&] {
          if (FLeser) FLeser->Freigeben();
          host::Current().Data().EndActivity(aktivitaet);
        });
      });
      Guarded("TWebShop.Verarbeiten", [&] {
        LogFile_Init();
        if (FExportArtikelData) ErzeugeDaten_Artikel();
        if (!Abort()) Datei_Zippen();
        // The directory medium's target is reached once the document (and its archive) is
        // written.
        if (FExpMedium == kMediumVerzeichnis) {
          Artikelbuchungen_Abschliessen(!FZIPArchivErstellen || FZipOk);
        }
        if (FExportBelegData) ErzeugeDaten_Belege();
        ++FCurFileCount;
        if ((!Abort() && FExportArtikelData && FExpMedium == kMediumFTP) ||
            (FExportBelegData && FExportBelegExpMedium == kMediumFTP)) {
          FTPUpload();
        }
        if (!Abort() && FExportArtikelData) {
          if (FExpMedium == kMediumMail) SendMailMitAnhang();
          if (!FSKUTypen.empty()) SKUs_Abschliessen();
        }
        // Whatever did not reach its target (a cancel, a skipped or failed step) keeps no booking.
        Artikelbuchungen_Abschliessen(false);
        LogFile_Ende();
      });
      Guarded("TWebShop.Verarbeiten", [&] { Artikelbuchungen_Abschliessen(false); });
    }
    if (!Abort() && (FExportArtikelData || FExportBelegData)) DoProgress();
  });
}

void TWebShop::Batchschalter_auslesen() {
  Guarded("TWebShop.Batchschalter_auslesen", [&] {
    int art = 0, typ = 0;
    if (framework::TExporterMani::ExportMode(art, typ) && art != 0) FWebExportArt = art;
  });
}

void TWebShop::Import_Wenn_Gewuenscht() {
  Guarded("TWebShop.Import_Wenn_Gewuenscht", [&] {
    if (!FImpVorExp || platform::Trim(FImpVorExp_Profil).empty()) return;
    const std::filesystem::path programm = host::Current().FileSys().Folder("PROGRAM") / "webimp";
    SetFileName("Import vor dem Export: " + FImpVorExp_Profil);
    host::LaunchOptions o;
    // While the import runs, the run's cancel (the stop request, the progress dialog's button)
    // is still heard: the import is then asked to end and the run is cancelled.
    o.cancelled = [this] {
      DoProgress();
      return Abort();
    };
    o.poll = std::chrono::milliseconds(100);
    o.grace = std::chrono::seconds(5);
    // One parameter, exactly as the profile is written: no shell stands in between.
    const host::LaunchResult r = host::RunProgram(programm, {"-L:" + FImpVorExp_Profil}, o);
    const std::string wer = "Das Importprogramm " + programm.string() +
                            " (-L:" + host::Printable(FImpVorExp_Profil) + ")";
    if (!r.started) {
      host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.Import_Wenn_Gewuenscht", "",
                                   wer + " konnte nicht gestartet werden: " + r.error);
    } else if (r.cancelled) {
      SetAbort(true);
      host::Current().Errors().Add(host::LogLevel::Info, "TWebShop.Import_Wenn_Gewuenscht", "",
                                   wer + " wurde mit dem Lauf abgebrochen.");
    } else if (r.signal != 0) {
      host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.Import_Wenn_Gewuenscht", "",
                                   wer + " endete durch das Signal " + std::to_string(r.signal));
    } else if (r.exit_code != 0) {
      host::Current().Errors().Add(host::LogLevel::Error, "TWebShop.Import_Wenn_Gewuenscht", "",
                                   wer + " endete mit dem Status " + std::to_string(r.exit_code));
    }
  });
}

std::string TWebShop::Anzeigename() {
  return Guarded(
      "TWebShop.Anzeigename", [&] { return ClassType().KindInfo().display_caption; },
      std::string("Onlineshop-Export"));
}

host::RunLogFile& TWebShop::Log() {
  if (!FLogFile) FLogFile = std::make_unique<host::RunLogFile>();
  return *FLogFile;
}

void TWebShop::CodeListenLesen() {
  if (FCodeListenGelesen) return;
  host::Tables& t = host::Current().Data();
  FExportArten = host::LoadCodeList(t, "export_kind");
  FExportUmfaenge = host::LoadCodeList(t, "export_scope");
  FArtikelarten = host::LoadCodeList(t, "item_kind");
  FCodeListenGelesen = true;
}

void TWebShop::LogFile_Init() {
  if (FWebShopfuerAmazon) {
    FLogFile = FAmazonLog ? std::move(FAmazonLog) : std::make_unique<host::RunLogFile>();
  } else if (FLogFileSchreiben) {
    const std::string eintrag =
        std::string(FWebExportArt == kArtDifferenzexport ? "Diff-" : "Voll-") +
        (FCfgUsername.empty() ? "Manuell" : AlsDateiname(FCfgUsername));
    const std::filesystem::path ordner = host::Current().FileSys().Folder("LOG") / "webshop";
    std::filesystem::create_directories(ordner);
    const std::filesystem::path datei = ordner / (eintrag + ".log");
    std::error_code ec;
    const auto groesse = std::filesystem::file_size(datei, ec);
    if (!ec && static_cast<int64_t>(groesse) > kLogGrenze) {
      // The older part goes aside, replacing the part moved aside before.
      std::filesystem::rename(datei, ordner / (eintrag + ".1.log"), ec);
    }
    FLogFile = std::make_unique<host::RunLogFile>(datei);
  } else {
    FLogFile = std::make_unique<host::RunLogFile>();
  }
  CodeListenLesen();
  host::RunLogFile& log = Log();
  if (FWebShopfuerAmazon) {
    log.Header("Amazon-Export");
    log.Line("Beginn Produkt-Export.");
  } else {
    log.Header(Anzeigename());
    log.Line(std::string("Beginn XML-Datenexport für Onlineshop. Durch Planer gestartet: ") +
             (FBatchMode ? "J" : "N"));
  }
  log.Line("KWAInfoTerminalID: " + host::Current().Context().Data().terminal_id);
  log.Line("Art des Datenexports: " + FExportArten.Name(FWebExportArt));
  log.Line("Mindestbestand pro Artikel: " + platform::FormatInt(FMindestbest));
  log.Line("Mindestbestand pro Größe: " + platform::FormatInt(FMindestbestGroesse));
  log.Separator();
}

void TWebShop::LogFile_Ende() {
  host::RunLogFile& log = Log();
  if (FWebShopfuerAmazon) {
    log.Header("Amazon-Export");
    log.Line("Ende Produkt-Export");
  } else {
    log.Header(Anzeigename());
    log.Line("Ende XML-Datenexport für Onlineshop");
  }
  log.Line("Es wurden " + platform::FormatInt(FAnzArtikel) + " Artikel gelesen.");
  log.Line("Es wurden " + platform::FormatInt(FAnzKatalogArtikel) + " Katalogartikel gelesen.");
  log.Line("Es wurden " + platform::FormatInt(FAnzBelege) + " Belege gelesen.");
  log.Line("Es wurden " + platform::FormatInt(FAnzArtikelVerworfenMinBest) +
           " Größen aufgrund der Angaben zu Minimalbeständen verworfen.");
  log.Separator();
}

}  // namespace vela::generators
