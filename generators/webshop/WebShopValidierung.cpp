// TWebShop: the written documents against the schema "webexport.xsd" of the suite's "STAHILF"
// folder, read as a stream (a document of several hundred megabytes is never held as a tree).
#include <filesystem>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "host/Host.h"
#include "platform/XsdValidator.h"

namespace vela::generators {

using framework::Guarded;

namespace {

// Errors of one check written to the error log one by one; the rest only as a count.
constexpr int64_t kFehlerImLog = 100;

constexpr std::string_view kFehlerOrt = "TWebShop.saxReader_Error";

}  // namespace

void TWebShop::saxReader_Error(const std::string& text) {
  ++FXSDFehlerAnzahl;
  if (FXSDFehlerAnzahl > kFehlerImLog) return;
  FXSDValidierung_Fehler.push_back(text);
  host::Current().Errors().Add(host::LogLevel::Error, kFehlerOrt, "", text);
}

bool TWebShop::XML_Datei_Validieren(const std::filesystem::path& datei) {
  if (!FXSDValidierung) return true;
  FXSDValidierung_Fehler.clear();
  FXSDFehlerAnzahl = 0;
  return Guarded(
      "TWebShop.XML_Datei_Validieren",
      [&] {
        // The schema is read and compiled once a run.
        if (!FSAXReader) {
          FSAXReader = std::make_unique<platform::XsdValidator>(
              host::Current().FileSys().Folder("STAHILF") / "webexport.xsd");
        }
        const platform::XsdValidator::Result r = FSAXReader->Validate(
            datei, [this](const std::string& text) { saxReader_Error(text); },
            [this] {
              DoProgress();
              return Abort();
            });
        if (FXSDFehlerAnzahl > kFehlerImLog) {
          host::Current().Errors().Add(
              host::LogLevel::Error, kFehlerOrt, "",
              "Weitere " + platform::FormatInt(FXSDFehlerAnzahl - kFehlerImLog) +
                  " Fehler beim Validieren von " + datei.string() + " nicht einzeln aufgeführt.");
        }
        // One message per check, however many errors it found.
        if (FXSDFehlerAnzahl > 0) {
          host::Current().Msgs().Show("STANDARD", 991, "Fehler beim Validieren des XML-Dokumentes.",
                                      kFehlerOrt);
        }
        return r.valid;
      },
      false);
}

void TWebShop::XSD_Validierung() {
  if (!FXSDValidierung || Abort()) return;
  Guarded("TWebShop.XSD_Validierung", [&] {
    Log().Line("Beginne mit der Validierung der XML-Datei...");
    ++FCurFileCount;
    SetFileName("XML-Validierung läuft");
    DoProgress();
    FArtikelDateiGueltig = XML_Datei_Validieren(FTmpFilename);
    if (Abort()) return;
    if (FArtikelDateiGueltig) {
      Log().Line("Validierung der XML-Datei erfolgreich beendet...");
    } else {
      Log().Line("Validierung der XML-Datei mit " + platform::FormatInt(FXSDFehlerAnzahl) +
                 " Fehlern beendet.");
    }
  });
}

}  // namespace vela::generators
