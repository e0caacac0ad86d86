// TWebShop: the class, its resources, the start of a run and the checks of its settings.
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopLeser.h"
#include "platform/XsdValidator.h"

#include <algorithm>

#include "framework/Guarded.h"
#include "host/Host.h"

namespace vela::generators {

using framework::Guarded;

// The descriptor is built once, on the first call. Its create lambda calls Class() only when it
// runs, after cls exists.
const framework::TVODOveeratorClass& TWebShop::Class() {
  static const framework::TVODOveeratorClass cls{
      .name = "TWebShop",
      .create = [] { return std::make_unique<TWebShop>(Class()); },
      .kind = 5,
      .settings_binding = &Einstellungen(),
  };
  return cls;
}

TWebShop::TWebShop(const framework::TVODOveeratorClass& cls) : TVODOveerator(cls) {}

TWebShop::~TWebShop() = default;

// ---- resources ----

void TWebShop::Resources_Create() {
  // The base resources come first; Resources_Destroy releases in the opposite order, with the base
  // last.
  TVODOveerator::Resources_Create();
  Guarded("TWebShop.Resources_Create", [&] {
    host::Tables& t = host::Current().Data();
    // All readers are gathered in a local object and moved into FLeser only at the end, so a throw
    // partway through leaves FLeser unassigned.
    auto l = std::make_unique<Leser>();
    l->Artikel = t.Articles();
    l->ArtikelSchluessel = t.ArticleKeys();
    l->Preise = t.Prices();
    l->Bestand = t.Stock();
    l->Historie = t.PriceHistory();
    l->LiefVerf = t.SupplierAvailabilities();
    l->Barcodes = t.BarcodesOfKinds({"EAN", "UPC"});
    l->Warengruppen = t.GoodsGroups();
    l->Filialen = t.Branches();
    l->Etikettenarten = t.LabelKinds();
    l->Gruppenmitglieder = t.ArticleGroupMembers();
    l->SHEX = t.ShopExport();
    l->AltNummern = t.AlternativeNumbers();
    l->Fremdnummern = t.ForeignNumbersByArticle();
    l->FreieMerkmale = t.FreeAttributeValues();
    l->Zuordnungen = t.GoodsGroupAssignmentsByArticle();
    l->Artikelgruppen = t.ArticleGroupsOfArticles();
    l->Verwendungen = t.ArticleRelations();
    l->Bemerkungen = t.ArticleRemarks();
    l->Liefertermine = t.DeliveryDates();
    l->EigeneGTINs = t.GtinAssignments();
    l->Etiketten = t.Labels();
    l->SKUs = t.SkuCodes();
    l->ASINs = t.Asins();
    l->Partner = t.BusinessPartners();
    l->Marken = t.Brands();
    l->GruppenMerkmale = t.GoodsGroupAttributes();
    l->Bilder = t.ArticlePictures();
    l->Logos = t.Logos();
    FLeser = std::move(l);
    // Each creation starts in the normal web-shop mode, without Amazon, with the settings not yet
    // saved.
    FNormalerWebShopModus = true;
    FWebShopfuerAmazon = false;
    FPropertiesAlreadySaved = false;
  });
}

void TWebShop::Resources_Destroy() {
  Guarded("TWebShop.Resources_Destroy", [&] {
    // The document writers are discarded before the readers and the run state they write from.
    FSaxWriter.Discard();
    FSaxWriter_Belege.Discard();
    FLeser.reset();
    FExportierteArtikel.Clear();
    FNeueArtikel.clear();
    FSHEXFile.Clear();
    FAmazonLog.reset();
  });
  TVODOveerator::Resources_Destroy();
}

void TWebShop::Resources_InitF(std::string_view user_name) {
  if (FLeser) {
    // Each reader is guarded on its own, so one failing reader does not keep the others from being
    // opened. Null readers are skipped.
    FLeser->Jeder([](auto& r) {
      Guarded("TWebShop.Resources_InitF", [&] {
        if (!r) return;
        if (!r->IsOpen()) r->Open();
        // Clearing the range stops a range left over from an earlier run from narrowing this one.
        r->ClearRange();
      });
    });
  }
  FVRList_Artikel.Clear();
  TVODOveerator::Resources_InitF(user_name);
  // The name is taken after the base's InitF; an empty FCfgUsername falls back to "STANDARD".
  FNameKonfiguration = FCfgUsername.empty() ? std::string("STANDARD") : FCfgUsername;
}

void TWebShop::Resources_DoneF(std::string_view user_name) {
  if (FLeser) {
    FLeser->Jeder([](auto& r) {
      Guarded("TWebShop.Resources_DoneF", [&] {
        // Only readers that are open get closed.
        if (r && r->IsOpen()) r->Close();
      });
    });
  }
  // The document export's servers and whatever it still had pending.
  FBelegLauf.reset();
  TVODOveerator::Resources_DoneF(user_name);
}

// ---- the start of a run ----

void TWebShop::Verarbeiten_Start() {
  // One time stamp per run: the first naming below takes it.
  FZeitstempel.reset();
  // The pictures the FTP medium sends are listed anew by every run.
  FUploadBilder.clear();
  FUploadBildNamen.clear();
  // The checks switch features off for this run only; the run saves the settings as they were
  // loaded, never what the checks made of them.
  FPropertiesAlreadySaved = true;
  // The run state is reset before the base's start, and the checks follow after it.
  TVODOveerator::Verarbeiten_Start();
  Guarded("TWebShop.Verarbeiten_Start", [&] {
    // Outside the normal mode the checks and the file count are skipped.
    if (!FNormalerWebShopModus) return;
    if (FWebShopfuerAmazon) FNameKonfiguration = "ORBAmazonSTANDARD";
    TestVerarbeitung();
    // Example: FTP with pictures gives 3 files, plus 1 for the schema check and 1 for the document
    // export, so 5. A directory target with only the schema check on gives 2.
    int32_t dateien = 1;
    if (FExpMedium != kMediumVerzeichnis) dateien = FExportPics ? 3 : 2;
    if (FXSDValidierung) ++dateien;
    if (FExportBelegData) ++dateien;
    FFileCount = dateien;
    DoProgress();
  });
}

void TWebShop::Verarbeiten_Ende() {
  TVODOveerator::Verarbeiten_Ende();
}

namespace {

bool Leer(std::string_view s) {
  // A name made only of white space counts as empty.
  return platform::Trim(s).empty();
}

// Creates a folder with its missing parents; false when it cannot be made.
bool OrdnerAnlegen(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  // The result comes from is_directory, so a folder that already exists counts as made, and the
  // error of create_directories is not looked at.
  return std::filesystem::is_directory(p, ec);
}

// The folder as the run names it: with a trailing separator.
std::filesystem::path MitTrenner(std::filesystem::path p) {
  // "out/pics" becomes "out/pics/"; "out/pics/" has an empty file name and stays as it is; an
  // empty path stays empty.
  if (!p.empty() && p.filename() != "") p /= "";
  return p;
}

}  // namespace

void TWebShop::TestVerarbeitung() {
  Guarded("TWebShop.TestVerarbeitung", [&] {
    // A failed check switches its feature off for this run and says why; the checks stop there.
    auto fehler = [&](bool& feature, const char* text, const char* kennung) {
      // The failed feature is switched off, message 991 shows the text with its identifier, and
      // returning false ends pruefen.
      feature = false;
      host::Current().Msgs().Show("STANDARD", 991, text, kennung);
      return false;
    };
    // Only a logo folder that passes the check below sets this again.
    FLogoOrdnerBereit = false;
    auto pruefen = [&]() -> bool {
      std::error_code ec;
      if (FExportArtikelData) {
        // Article-group scope with no groups selected switches the article export off without a
        // message; like every failure here, it also skips the document-export checks.
        if (FWebExportUmfang == kUmfangArtikelgruppen && FArtikelgruppen.empty()) {
          FExportArtikelData = false;
          return false;
        }
        if (FExpMedium == kMediumVerzeichnis) {
          if (Leer(FExpFilename)) {
            return fehler(FExportArtikelData, "Es ist kein Dateiname angegeben!",
                          "TWebShop.TestVerarbeitung.3");
          }
          const std::filesystem::path ziel = PfadImSuite(FExpFilename);
          // The target's parent folder must exist, and the target itself must not be a folder.
          if (!std::filesystem::is_directory(ziel.parent_path(), ec)) {
            return fehler(FExportArtikelData, "Das angegebene Verzeichnis existiert nicht!",
                          "TWebShop.TestVerarbeitung.4");
          }
          if (std::filesystem::is_directory(ziel, ec)) {
            return fehler(FExportArtikelData, "Das angegebene Verzeichnis existiert nicht!",
                          "TWebShop.TestVerarbeitung.5");
          }
        } else if (FExpMedium == kMediumFTP) {
          if (Leer(FFTPFileName)) {
            return fehler(FExportArtikelData, "Es ist kein Dateiname für den Upload angegeben!",
                          "TWebShop.TestVerarbeitung.6");
          }
          if (Leer(FFTPFileCnct)) {
            return fehler(FExportArtikelData, "Es ist keine FTP-Verbindung angegeben!",
                          "TWebShop.TestVerarbeitung.7");
          }
        } else if (FExpMedium == kMediumMail) {
          if (Leer(FMailAdressen)) {
            return fehler(FExportArtikelData, "Es ist keine E-Mail-Adresse angegeben!",
                          "TWebShop.TestVerarbeitung.13");
          }
          if (Leer(FMailDateiName)) {
            return fehler(FExportArtikelData,
                          "Es ist kein Dateiname für den E-Mail-Versand angegeben!",
                          "TWebShop.TestVerarbeitung.13");
          }
          if (Leer(FMailAccountExport)) {
            return fehler(FExportArtikelData,
                          "Es ist kein Absender für den E-Mail-Versand angegeben!",
                          "TWebShop.TestVerarbeitung.13");
          }
        }
        if (FExportBest && FBestFils.empty()) {
          return fehler(FExportBest, "Es sind keine Filialen selektiert!",
                        "TWebShop.TestVerarbeitung.8");
        }
        if (FExportPics) {
          if (FExpMedium == kMediumVerzeichnis) {
            const std::filesystem::path ordner = PfadImSuite(FExpPicDir);
            // A missing picture folder is created; FTmpPicDir is set only when that worked.
            if (ordner.empty() || !OrdnerAnlegen(ordner)) {
              return fehler(FExportPics, "Es ist kein Verzeichnis angegeben!",
                            "TWebShop.TestVerarbeitung.9");
            }
            FTmpPicDir = MitTrenner(ordner);
          } else if (FExpMedium == kMediumFTP && Leer(FFTPPicCnct)) {
            return fehler(FExportPics, "Es ist keine FTP-Verbindung angegeben!",
                          "TWebShop.TestVerarbeitung.10");
          }
        }
        if (FExportHerstLogos || FExportHerstMarken) {
          // The logo folder of the run: the working folder for FTP, else the configured one.
          const std::filesystem::path ordner =
              FExpMedium == kMediumFTP ? FTmpLogoDir : PfadImSuite(FExpLogoDir);
          if (ordner.empty() || !OrdnerAnlegen(ordner)) {
            return fehler(FExportHerstLogos, "Es ist kein Verzeichnis angegeben!",
                          "TWebShop.TestVerarbeitung.11");
          }
          if (FExpMedium != kMediumFTP) FTmpLogoDir = MitTrenner(ordner);
          // For FTP the folder is checked first and the connection second; a missing connection
          // still leaves FLogoOrdnerBereit false.
          if (FExpMedium == kMediumFTP && Leer(FFTPLogoCnct)) {
            return fehler(FExportHerstLogos, "Es ist keine FTP-Verbindung angegeben!",
                          "TWebShop.TestVerarbeitung.12");
          }
          FLogoOrdnerBereit = true;
        }
        if (FXSDValidierung) {
          const std::filesystem::path schema =
              host::Current().FileSys().Folder("STAHILF") / "webexport.xsd";
          // The schema is looked up in the suite's STAHILF folder; when it is missing, the whole
          // article export is switched off.
          if (!std::filesystem::is_regular_file(schema, ec)) {
            return fehler(FExportArtikelData, "XML-Schema nicht in STAHILF gefunden!",
                          "TWebShop.TestVerarbeitung");
          }
        }
      }
      if (FExportBelegData) {
        if (FExportBelegExpMedium == kMediumFTP) {
          if (Leer(FExportBelegFTPFileName)) {
            return fehler(FExportBelegData,
                          "Es ist kein Dateiname für den Upload des Belegexports angegeben!",
                          "TWebShop.TestVerarbeitung.15");
          }
          if (Leer(FExportBelegFTPFileCnct)) {
            return fehler(FExportBelegData,
                          "Es ist keine FTP-Verbindung für den Belegexport angegeben!",
                          "TWebShop.TestVerarbeitung.7");
          }
        } else {
          if (Leer(FExportBelegFilename)) {
            return fehler(FExportBelegData, "Es ist kein Dateiname angegeben!",
                          "TWebShop.TestVerarbeitung.13");
          }
          const std::filesystem::path ziel = PfadImSuite(FExportBelegFilename);
          if (!std::filesystem::is_directory(ziel.parent_path(), ec)) {
            return fehler(FExportBelegData, "Das angegebene Verzeichnis existiert nicht!",
                          "TWebShop.TestVerarbeitung.14");
          }
        }
      }
      return true;
    };
    // The result is not used; callers see only the feature flags that were switched off.
    pruefen();
  });
}

// ---- the articles booked before the run ----

void TExportierteArtikel::Clear() {
  items_.clear();
  index_.Clear();
  // uebrig_ counts the booked articles that this run has not marked as written yet.
  uebrig_ = 0;
}

void TExportierteArtikel::Add(int64_t key, std::string_view hash, std::string number) {
  TGebuchterArtikel a;
  a.Schluessel = key;
  // At most 32 characters of the hash are kept; a shorter hash leaves the remaining bytes zero.
  std::copy_n(hash.begin(), std::min(hash.size(), a.Hash.size()), a.Hash.begin());
  a.Nummer = std::move(number);
  // The new item's place is the current size, before push_back appends it.
  index_.AddOrSetValue(key, static_cast<int32_t>(items_.size()));
  items_.push_back(std::move(a));
  ++uebrig_;
}

TGebuchterArtikel* TExportierteArtikel::Find(int64_t key) {
  int32_t at = 0;
  if (!index_.TryGetValue(key, at)) return nullptr;
  // The pointer points into items_ and becomes invalid after a later Add that grows the vector.
  return &items_[static_cast<size_t>(at)];
}

bool TExportierteArtikel::Entfernen(int64_t key) {
  TGebuchterArtikel* a = Find(key);
  if (!a) return false;
  // Marking the same key again leaves uebrig_ unchanged, so each booked article is subtracted only
  // once.
  if (!a->Geschrieben) {
    a->Geschrieben = true;
    --uebrig_;
  }
  return true;
}

bool TExportierteArtikel::EnthaeltNochArtikel(int64_t key) const {
  int32_t at = 0;
  return index_.TryGetValue(key, at) && !items_[static_cast<size_t>(at)].Geschrieben;
}

}  // namespace vela::generators
