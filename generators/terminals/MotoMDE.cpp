/*
 * Generates one handheld-terminal master-data export per run and supplies the settings, table
 * readers and run log that the variants build on. Class() registers the generator, and the static
 * settings binding maps it to and from strConfig. Readers are created, opened, closed and
 * destroyed by the four Resources_ methods, each in a fixed order around its base call.
 * Verarbeiten writes the sections one after another into the temporary file held by FSchreiber,
 * which is put in place only if nothing failed. Ausliefern, a hook of the variants, then receives
 * that file.
 */
#include "generators/terminals/MotoMDE.h"

#include "framework/Guarded.h"
#include "framework/Registry.h"
#include "host/Host.h"
#include "host/SafeFile.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;

namespace {

// Pre-check failures (catalogue group "VODOVE").
constexpr int kFTPVerbindungUngueltig = 1008;
constexpr int kExportVerzeichnisUngueltig = 1010;
constexpr int kFTPVerbindungLeer = 1011;
constexpr int kExportVerzeichnisLeer = 1016;

// The ExportModus value that ModusName calls "NBInventur". In this mode the article settings are
// not read, and the pre-check requires an export folder when FTP upload is off.
constexpr int kModusNBInv = 3;

}  // namespace

// The record is built once, on the first call. The create lambda calls Class() again only when it
// runs, so every generator it makes is tied to this same record, and settings_binding points at
// the shared static binding.
const framework::TVODOveeratorClass& TMotoMDE::Class() {
  static const framework::TVODOveeratorClass cls{
      .name = "TMotoMDE",
      .create = [] { return std::make_unique<TMotoMDE>(Class()); },
      .kind = 1,
      .settings_binding = &Einstellungen(),
  };
  return cls;
}

TMotoMDE::TMotoMDE(const framework::TVODOveeratorClass& cls) : TVODOveerator(cls) {}

TMotoMDE::~TMotoMDE() = default;

// Mode 0 and any value other than 1 to 3 give "Motorola". The result names both the run log lines
// and the log's file name.
std::string TMotoMDE::ModusName() const {
  switch (ExportModus()) {
    case 1:
      return "Android";
    case 2:
      return "Klauser";
    case 3:
      return "NBInventur";
    default:
      return "Motorola";
  }
}

// ---- settings ----

const framework::SettingsBinding<TMotoMDE>& TMotoMDE::Einstellungen() {
  using namespace framework::settings;
  using M = TMotoMDE;
  // The notebook stocktaking exports no article data, so it keeps the article defaults.
  auto artikel = [](const M& g) { return g.ExportModus() != kModusNBInv; };
  // Built on the first call and shared by all variants; the rows are kept in the order they are
  // written. Each ReadWhen follows the row it guards. In mode 3, EANEXPORT to KVKEXPORT therefore
  // keep their defaults (true, false, false, true, false), while the FTP, folder and list rows are
  // always read.
  static const auto b = framework::SettingsBinding<M>()
                            .Row("EANEXPORT", &M::FEANExport, Bool01(), true)
                            .ReadWhen(artikel)
                            .Row("FRETEXPORT", &M::FFRETExport, Bool01(), false)
                            .ReadWhen(artikel)
                            .Row("BILDEXPORT", &M::FBildExport, Bool01(), false)
                            .ReadWhen(artikel)
                            .Row("NULLBESTAND", &M::FNullBestand, Bool01(), true)
                            .ReadWhen(artikel)
                            .Row("KVKEXPORT", &M::FKVKExport, Bool01(), false)
                            .ReadWhen(artikel)
                            .Row("FTPUPLOAD", &M::FFTPUpload, Bool01(), false)
                            .Row("FTPVERBINDUNG", &M::FFTPVerbindung, Text(), std::string())
                            .Row("FTPSECUREUPLOAD", &M::FFTPSecureUpload, Bool01(), true)
                            .Row("EXPORTVERZEICHNIS", &M::FExportVerzeichnis, Text(), std::string())
                            .List("WGN", &M::FWGN, PrefixList())
                            .List("Fil", &M::FFil, NumberedList());
  return b;
}

void TMotoMDE::Config_Load(std::string_view config_name) {
  // The base loads first, and only then are this class's keys read from strConfig.
  TVODOveerator::Config_Load(config_name);
  Guarded("TMotoMDE.Config_Load", [&] { Einstellungen().Read(*this, strConfig); });
}

void TMotoMDE::Config_Save(std::string_view config_name) {
  // The reverse of Config_Load's order: this class's keys go into strConfig before the base saves,
  // so the base call sees the current values.
  Guarded("TMotoMDE.Config_Save", [&] {
    Einstellungen().Write(*this, strConfig);
    TVODOveerator::Config_Save(config_name);
  });
}

// ---- resources ----

void TMotoMDE::Resources_Create() {
  TVODOveerator::Resources_Create();
  Guarded("TMotoMDE.Resources_Create", [&] {
    // The readers are only obtained here and are opened later, in Resources_InitF. FAuswahl starts
    // with empty rules because Auswahl() sets the real ones on every use.
    host::Tables& t = host::Current().Data();
    FFiliaTab = t.Branches();
    FMandanten = t.Clients();
    FGPData = t.StaffMembers();
    FGPFile = t.BusinessPartners();
    FWGFile = t.GoodsGroups();
    FPS56File = t.GoodsGroupPrices();
    FAFMTFile = t.ArticleFormats();
    FEtikettenArten = t.LabelKinds();
    FEtiketten = t.Labels();
    FSendungen = t.Shipments();
    FSendungsZeilen = t.ShipmentLines();
    FAuswahl = std::make_unique<terminal::TArtikelAuswahl>(terminal::AuswahlRegeln{});
  });
}

void TMotoMDE::Resources_Destroy() {
  Guarded("TMotoMDE.Resources_Destroy", [&] {
    // Discarding the writer first means a run torn down midway leaves no temporary export behind.
    // The pictures and then the base are released after this class's objects, the reverse of
    // creation.
    FSchreiber.Verwerfen();
    FFiliaTab.reset();
    FMandanten.reset();
    FGPData.reset();
    FGPFile.reset();
    FWGFile.reset();
    FPS56File.reset();
    FAFMTFile.reset();
    FEtikettenArten.reset();
    FEtiketten.reset();
    FSendungen.reset();
    FSendungsZeilen.reset();
    FArtBarCodeManiGTIN.reset();
    FArtBarCodeManiQAZ.reset();
    FArtBarCodeManiFRET.reset();
    FEtikettenInfoListe.Clear();
    FArtKernDaten.Clear();
    FLieferanten.Clear();
    FGroessengaenge.Clear();
    FAuswahl.reset();
    FGGGemerkt.clear();
    FPartner.Clear();
    FLieferantenNamen.Clear();
    FWGTexte.Clear();
  });
  BilderDestroyResources();
  TVODOveerator::Resources_Destroy();
}

void TMotoMDE::Resources_InitF(std::string_view user_name) {
  TVODOveerator::Resources_InitF(user_name);
  constexpr std::string_view op = "TMotoMDE.Resources_InitF";
  // Each reader made in Resources_Create is opened under the same operation name, after the base
  // has initialised. FAuswahl may be null if Resources_Create failed inside its Guarded block.
  terminal::Oeffne(FFiliaTab, op);
  terminal::Oeffne(FMandanten, op);
  terminal::Oeffne(FGPData, op);
  terminal::Oeffne(FGPFile, op);
  terminal::Oeffne(FWGFile, op);
  terminal::Oeffne(FPS56File, op);
  terminal::Oeffne(FAFMTFile, op);
  terminal::Oeffne(FEtikettenArten, op);
  terminal::Oeffne(FEtiketten, op);
  terminal::Oeffne(FSendungen, op);
  terminal::Oeffne(FSendungsZeilen, op);
  if (FAuswahl) FAuswahl->Oeffnen(op);
}

void TMotoMDE::Resources_DoneF(std::string_view user_name) {
  constexpr std::string_view op = "TMotoMDE.Resources_DoneF";
  // Everything is closed before the base's DoneF, mirroring the open order.
  terminal::Schliesse(FFiliaTab, op);
  terminal::Schliesse(FMandanten, op);
  terminal::Schliesse(FGPData, op);
  terminal::Schliesse(FGPFile, op);
  terminal::Schliesse(FWGFile, op);
  terminal::Schliesse(FPS56File, op);
  terminal::Schliesse(FAFMTFile, op);
  terminal::Schliesse(FEtikettenArten, op);
  terminal::Schliesse(FEtiketten, op);
  terminal::Schliesse(FSendungen, op);
  terminal::Schliesse(FSendungsZeilen, op);
  if (FAuswahl) FAuswahl->Schliessen(op);
  // The bar-code look-ups read as they are asked; closed now, they hold no read transaction open
  // while the configuration is saved.
  Guarded(op, [&] {
    FArtBarCodeManiGTIN.reset();
    FArtBarCodeManiQAZ.reset();
    FArtBarCodeManiFRET.reset();
  });
  BilderDoneResources();
  TVODOveerator::Resources_DoneF(user_name);
}

// The selection reads single articles through a reader of its own, made on first use.
void TMotoMDE::AlocArtsimple() {
  // This only checks that Resources_Create made the selection. The throw is handed to Guarded
  // rather than reaching the caller.
  Guarded("TMotoMDE.AlocArtsimple", [&] {
    if (!FAuswahl) throw std::logic_error("no article selection");
  });
}

terminal::TArtikelAuswahl& TMotoMDE::Auswahl() {
  // Unlike AlocArtsimple this throws straight to the caller. Each call reapplies FNullBestand and
  // FWGN, so settings changed since the last call take effect.
  if (!FAuswahl) throw std::logic_error("no article selection");
  // The tagged file takes articles of every type, with their texts and all six features.
  FAuswahl->SetzeRegeln({FNullBestand,
                         FWGN,
                         {},
                         {.partners = true, .order_no = true, .texts = true, .features = 0x3f}});
  return *FAuswahl;
}

// ---- run log and pre-check ----

void TMotoMDE::LogFile_Init() {
  Guarded("TMotoMDE.LogFile_Init", [&] {
    // The log file is made once per object and reused by later runs. Mode 0 gives
    // "Motorola_Export-<yyyymm>.log" in the LOG folder.
    if (FLogFile) return;
    const std::string name = ModusName() + "_Export-" + platform::FormatLocal("yyyymm") + ".log";
    FLogFile = std::make_unique<host::RunLogFile>(host::Current().FileSys().Folder("LOG") / name);
  });
}

void TMotoMDE::LogZeile(std::string_view text) {
  if (FLogFile) FLogFile->Line(text);
}

bool TMotoMDE::Verarbeiten_Test() {
  constexpr std::string_view op = "TMotoMDE.Verarbeiten_Test";
  // Guarded yields false if the body raises.
  return Guarded(
      op,
      [&] {
        LogFile_Init();
        int code = 0;
        std::string text;
        // FTP upload takes precedence. With upload on, the export folder is not checked at all,
        // even if it is set.
        if (FFTPUpload) {
          // Only whether the suite knows the connection; the transfer itself comes later.
          if (platform::Trim(FFTPVerbindung).empty()) {
            code = kFTPVerbindungLeer;
            text = "FTP-Verbindung leer";
          } else if (!host::Current().Connections().Find(FFTPVerbindung)) {
            code = kFTPVerbindungUngueltig;
            text = "FTP-Verbindung ungültig";
          }
        } else if (!FExportVerzeichnis.empty()) {
          std::error_code ec;
          // Filesystem errors go into ec, so an unreachable path counts as "not a directory"
          // (1010) instead of raising.
          if (!std::filesystem::is_directory(FExportVerzeichnis, ec)) {
            code = kExportVerzeichnisUngueltig;
            text = "Export-Verzeichnis ungültig";
          }
        } else if (ExportModus() == kModusNBInv) {
          code = kExportVerzeichnisLeer;
          text = "Export-Verzeichnis leer";
        }
        if (code == 0) return true;
        if (FLogFile) FLogFile->ErrorLine(text);
        // A batch run must not block on a dialog, so the message only goes to the message log.
        if (FBatchMode) {
          host::Current().Msgs().Log("VODOVE", code, text, op, "error");
        } else {
          host::Current().Msgs().Show("VODOVE", code, text, op, "error");
        }
        return false;
      },
      false);
}

// ---- the run ----

std::filesystem::path TMotoMDE::Pfad(const std::string& name) {
  return host::Current().FileSys().Folder("MDEData") / name;
}

void TMotoMDE::FilesClear() {
  // Earlier versions' temp name, the final name and any zip are deleted by name. Then
  // RemoveTemporaries clears the hashed temporaries that a crashed run left for the export,
  // label-list and zip names.
  Guarded("TMotoMDE.FilesClear", [&] {
    // A run's own temporary files go with their objects; what a crashed run left, by its names.
    FSchreiber.Verwerfen();
    FEtikettenInfoListe.Clear();
    std::vector<std::string> names = {FExportfilename_Tmp, FExportfilename};
    if (!FZipFilename.empty()) names.push_back(FZipFilename);
    const std::filesystem::path folder = host::Current().FileSys().Folder("MDEData");
    framework::DeleteFilesInDirectory(folder, names);
    host::RemoveTemporaries(host::Current().FileSys(), folder,
                            {FExportfilename, FEtikettenFilename, FZipFilename});
  });
}

void TMotoMDE::Verarbeiten_Start() {
  TVODOveerator::Verarbeiten_Start();
  Guarded("TMotoMDE.Verarbeiten_Start", [&] {
    // The run date is fixed once here, so every section of the run uses the same day.
    FHeute = terminal::HeuteText();
    FFileCount = 16;
    DoProgress();
  });
}

void TMotoMDE::Verarbeiten() {
  Guarded("TMotoMDE.Verarbeiten", [&] {
    // Reset so a failed run does not deliver the previous run's file.
    FDateiErzeugt = false;
    if (FHeute.empty()) FHeute = terminal::HeuteText();
    FSchreiber.Zuruecksetzen();
    LogFile_Init();
    if (FLogFile) {
      // If reading the kind's caption raises, the class name is used as the header instead.
      FLogFile->Header(Guarded(
          "TMotoMDE.LogFile_Init", [&] { return ClassType().KindInfo().display_caption; },
          ClassName()));
    }
    LogZeile("Start Export " + ModusName());
    // A failed pre-check sets abort. The loop then breaks at once, nothing is renamed and "Vorgang
    // abgebrochen!" ends the log block.
    if (!Verarbeiten_Test()) SetAbort(true);

    // The table order is the order of the sections in the file. zaehlt=false keeps
    // EtikettenSchreiben out of the progress count.
    struct Schritt {
      std::string text;
      void (TMotoMDE::*erzeuge)();
      bool zaehlt;
    };
    const Schritt schritte[] = {
        // ErzeugeEmptyFile logs its line with the name of the temporary file it made.
        {"", &TMotoMDE::ErzeugeEmptyFile, true},
        {"  Erzeuge/Schreibe Version", &TMotoMDE::ErzeugeVersion, true},
        {"  Erzeuge/Schreibe Parameter", &TMotoMDE::ErzeugeParam, true},
        {"  Erzeuge/Schreibe Filialen", &TMotoMDE::ErzeugeFil, true},
        {"  Erzeuge/Schreibe Mitarbeiter", &TMotoMDE::ErzeugeMit, true},
        {"  Erzeuge/Schreibe Artikelstamm", &TMotoMDE::ErzeugeAA, true},
        {"  Erzeuge/Schreibe Artikelformatten", &TMotoMDE::ErzeugeAFMT, true},
        {"  Erzeuge/Schreibe Preise", &TMotoMDE::ErzeugePreise, true},
        {"  Erzeuge/Schreibe Lieferanten", &TMotoMDE::ErzeugeLief, true},
        {"  Erzeuge/Schreibe Größengänge", &TMotoMDE::ErzeugeGG, true},
        {"  Erzeuge/Schreibe Etikettenformate", &TMotoMDE::ErzeugeEtikFormate, true},
        {"  Erzeuge Etiketten 1", &TMotoMDE::ErzeugePRNR, true},
        {"  Erzeuge Etiketten 2", &TMotoMDE::ErzeugeEtiketten, true},
        {"  Erzeuge Etiketten 3", &TMotoMDE::ErzeugeFret, true},
        {"  Schreibe Etiketten", &TMotoMDE::EtikettenSchreiben, false},
        {"  Erzeuge/Schreibe Sammelartikel", &TMotoMDE::ErzeugePS56, true},
        {"  Erzeuge/Schreibe Sendungsnummern", &TMotoMDE::ErzeugeOffeneSendungen, true},
        {"  Erzeuge/Schreibe Bilder", &TMotoMDE::ErzeugeBilder, true},
    };
    // The snapshot lets the failure check below add a summary error only when no section has
    // logged one already.
    const int64_t fehler_vorher = host::ErrorState::Count();
    auto defekt = [&] {
      return FSchreiber.Fehlerhaft() || FEtikettenInfoListe.Fehlerhaft() || !FSchreiber.IsOpen();
    };
    for (const Schritt& s : schritte) {
      if (Abort()) break;
      // A file that could not be written (a full disk) is given up at its first failure, which
      // is in the error log: the remaining sections would only fail again.
      if (s.erzeuge != &TMotoMDE::ErzeugeEmptyFile && defekt()) break;
      if (!s.text.empty()) LogZeile(s.text);
      (this->*s.erzeuge)();
      if (s.zaehlt) ++FCurFileCount;
    }

    if (!Abort()) {
      // The temporary file's name; none when it could not even be created.
      const std::string tmp = FSchreiber.TempPfad().empty()
                                  ? "für " + FExportfilename
                                  : FSchreiber.TempPfad().filename().string();
      if (defekt()) {
        // A section could not be written completely: the terminal keeps whatever it has
        // rather than receiving a file that lacks data.
        FSchreiber.Verwerfen();
        LogZeile("  Datei " + tmp + " unvollständig geschrieben");
        if (FLogFile) FLogFile->ErrorLine("Umbenennen NICHT erfolgreich");
        // One entry per failed file: the section that failed logged the cause already.
        if (host::ErrorState::Count() == fehler_vorher) {
          host::Current().Errors().Add(host::LogLevel::Error, "TMotoMDE.Verarbeiten", "",
                                       "Die temporäre Datei " + tmp +
                                           " wurde nicht vollständig geschrieben und nicht in " +
                                           FExportfilename + " umbenannt");
        }
      } else {
        LogZeile("  Benenne Datei um von " + tmp + " zu " + FExportfilename);
        std::string fehler;
        try {
          // If this raises, FDateiErzeugt stays false, the reason goes to the error log and
          // Ausliefern is skipped.
          FSchreiber.Uebernehmen();
          FDateiErzeugt = true;
        } catch (const std::exception& e) {
          fehler = e.what();
        }
        if (!fehler.empty()) {
          if (FLogFile) FLogFile->ErrorLine("Umbenennen NICHT erfolgreich");
          host::Current().Errors().Add(host::LogLevel::Error, "TMotoMDE.Verarbeiten", "",
                                       "Umbenennen NICHT erfolgreich: " + fehler);
        }
      }
    }
    if (Abort()) {
      LogZeile("Vorgang abgebrochen!");
    } else {
      // The final progress step is reported only for a run that was not cancelled.
      DoProgress();
    }
  });
  // The delivery of the variants, inside the run's block of the run log; only a file this run
  // wrote goes out (a failure to write it is in the error log already).
  if (FDateiErzeugt && !Abort()) Ausliefern();
  // Written after every run, even a cancelled or failed one, closing the run's block in the
  // monthly log.
  if (FLogFile) FLogFile->Separator();
}

}  // namespace vela::generators
