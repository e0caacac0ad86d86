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
  return platform::FormatInt(value, width);
}

// Two address parts joined by a blank; a missing part leaves no stray blank.
std::string Verbinde(std::string_view a, std::string_view b) {
  std::string s(a);
  s += ' ';
  s += b;
  return std::string(Trim(s));
}

bool IstExportTyp(std::string_view type_code) {
  return type_code == "1" || type_code == "5" || type_code == "6" || type_code == "9";
}

}  // namespace

const framework::TVODOveeratorClass& TDaudeMDE::Class() {
  static const framework::TVODOveeratorClass cls{
      .name = "TDaudeMDE",
      .create = [] { return std::make_unique<TDaudeMDE>(Class()); },
      .kind = 0,
  };
  return cls;
}

TDaudeMDE::TDaudeMDE(const framework::TVODOveeratorClass& cls) : TVODOveerator(cls) {}

TDaudeMDE::~TDaudeMDE() = default;

const std::vector<std::string>& TDaudeMDE::Dateien() {
  static const std::vector<std::string> files = {kArtstamm, kFilstamm, kEanstamm,
                                                 kQazstamm, kMabstamm, kWgrstamm};
  return files;
}

bool TDaudeMDE::ConvStrToBool(std::string_view value, bool default_value) {
  return terminal::ConvStrToBool(value, default_value);
}

int64_t TDaudeMDE::SpeicherAusText(std::string_view mde_mem) {
  std::string digits;
  for (char c : mde_mem) {
    if (c != 'M' && c != 'B' && c != ' ' && c != ',') digits += c;
  }
  const int64_t tenths = platform::ParseInt(digits, 0);
  // The text carries one decimal: tenths of a mebibyte.
  const double bytes = std::round(static_cast<double>(tenths) * 1048576.0 / 10.0);
  if (bytes >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (bytes <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(bytes);
}

// ---- settings ----

void TDaudeMDE::Config_Load(std::string_view config_name) {
  TVODOveerator::Config_Load(config_name);
  Guarded("TDaudeMDE.Config_Load", [&] {
    const framework::SettingsList& s = strConfig;
    FKVKstattSVK = ConvStrToBool(s.Value("KVKSTATTSVK"), false);
    FLiefArt = ConvStrToBool(s.Value("LIEFART"), true);
    FBestellNr = ConvStrToBool(s.Value("BESTELLNR"), false);
    FMerkmal = ConvStrToBool(s.Value("MERKMAL"), false);
    FNullBestand = ConvStrToBool(s.Value("NULLBESTAND"), true);
    FMemInfo = ConvStrToBool(s.Value("MEMINFO"), true);
    FEANExport = ConvStrToBool(s.Value("EANEXPORT"), false);
    FMDEMem = s.Value("MDEMEM");

    // Out of 1 to 6 (or no number) is corrected below.
    FMerkmalNr = static_cast<int>(
        std::clamp<int64_t>(platform::ParseInt(s.Value("MERKMALNR"), 0), INT32_MIN, INT32_MAX));

    // MERKMAL carries exactly one of the three.
    if (int(FLiefArt) + int(FBestellNr) + int(FMerkmal) != 1) {
      FLiefArt = true;
      FBestellNr = false;
      FMerkmal = false;
    }
    if (FMerkmalNr < 1 || FMerkmalNr > 6) FMerkmalNr = 1;

    FWGN = terminal::ListeMitPraefix(s, "WGN");
  });
}

void TDaudeMDE::Config_Save(std::string_view config_name) {
  Guarded("TDaudeMDE.Config_Save", [&] {
    auto b = [](bool v) { return v ? "1" : "0"; };
    strConfig.Clear();
    strConfig.Add("KVKSTATTSVK", b(FKVKstattSVK));
    strConfig.Add("LIEFART", b(FLiefArt));
    strConfig.Add("BESTELLNR", b(FBestellNr));
    strConfig.Add("MERKMAL", b(FMerkmal));
    strConfig.Add("MERKMALNR", std::to_string(FMerkmalNr));
    strConfig.Add("NULLBESTAND", b(FNullBestand));
    strConfig.Add("MEMINFO", b(FMemInfo));
    strConfig.Add("MDEMEM", FMDEMem);
    strConfig.Add("EANEXPORT", b(FEANExport));
    for (size_t i = 0; i < FWGN.size(); ++i) strConfig.Add("WGN" + std::to_string(i), FWGN[i]);
    TVODOveerator::Config_Save(config_name);
  });
}

// ---- resources ----

void TDaudeMDE::Resources_Create() {
  TVODOveerator::Resources_Create();
  Guarded("TDaudeMDE.Resources_Create", [&] {
    host::Tables& t = host::Current().Data();
    FFiliaTab = t.Branches();
    FMandanten = t.Clients();
    FGPData = t.StaffMembers();
    FAAFile = t.Articles();
    FBestand = t.Stock();
    FPreise = t.Prices();
    FBarcodes = t.Barcodes();
    FLieferanten = t.BusinessPartners();
    FPS56File = t.GoodsGroupPrices();
  });
}

void TDaudeMDE::Resources_Destroy() {
  Guarded("TDaudeMDE.Resources_Destroy", [&] {
    frWriter.Discard();
    FFiliaTab.reset();
    FMandanten.reset();
    FGPData.reset();
    FAAFile.reset();
    FArtlesSimple.reset();
    FBestand.reset();
    FPreise.reset();
    FBarcodes.reset();
    FLieferanten.reset();
    FPS56File.reset();
    FArtKernDaten.Clear();
    FGroessenlaeufe.clear();
    FGroessenlaufIndex.Clear();
    FLieferantenTexte.Clear();
  });
  TVODOveerator::Resources_Destroy();
  Guarded("TDaudeMDE.Resources_Destroy", [&] {
    host::Current().Errors().Add(host::LogLevel::Trace, "TDaudeMDE.Resources_Destroy", "",
                                 "TDaudeMDE.Resources_Destroy");
  });
}

void TDaudeMDE::Resources_InitF(std::string_view user_name) {
  TVODOveerator::Resources_InitF(user_name);
  constexpr std::string_view op = "TDaudeMDE.Resources_InitF";
  terminal::Oeffne(FFiliaTab, op);
  terminal::Oeffne(FMandanten, op);
  terminal::Oeffne(FGPData, op);
  terminal::Oeffne(FAAFile, op);
  terminal::Oeffne(FBestand, op);
  terminal::Oeffne(FPreise, op);
  terminal::Oeffne(FBarcodes, op);
  terminal::Oeffne(FLieferanten, op);
  terminal::Oeffne(FPS56File, op);
}

void TDaudeMDE::Resources_DoneF(std::string_view user_name) {
  constexpr std::string_view op = "TDaudeMDE.Resources_DoneF";
  terminal::Schliesse(FFiliaTab, op);
  terminal::Schliesse(FMandanten, op);
  terminal::Schliesse(FGPData, op);
  terminal::Schliesse(FAAFile, op);
  terminal::Schliesse(FArtlesSimple, op);
  terminal::Schliesse(FBestand, op);
  terminal::Schliesse(FPreise, op);
  terminal::Schliesse(FBarcodes, op);
  terminal::Schliesse(FLieferanten, op);
  terminal::Schliesse(FPS56File, op);
  TVODOveerator::Resources_DoneF(user_name);
  Guarded(op, [&] { host::Current().Errors().Add(host::LogLevel::Trace, op, "", op); });
}

void TDaudeMDE::AlocArtsimple() {
  Guarded("TDaudeMDE.AlocArtsimple", [&] {
    if (!FArtlesSimple) FArtlesSimple = host::Current().Data().Articles();
    if (!FArtlesSimple->IsOpen()) FArtlesSimple->Open();
  });
}

// ---- the run ----

void TDaudeMDE::FilesClear() {
  Guarded("TDaudeMDE.FilesClear", [&] {
    frWriter.Discard();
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
    FFileCount = 6;
    DoProgress();
  });
}

void TDaudeMDE::Verarbeiten() {
  Guarded("TDaudeMDE.Verarbeiten", [&] {
    using Schritt = void (TDaudeMDE::*)();
    for (Schritt s : {&TDaudeMDE::ErzeugeFil, &TDaudeMDE::ErzeugeMit, &TDaudeMDE::ErzeugeArt,
                      &TDaudeMDE::ErzeugeEAN, &TDaudeMDE::ErzeugeWGN}) {
      if (Abort()) break;
      (this->*s)();
      ++FCurFileCount;
    }
    if (!Abort()) DoProgress();
  });
}

void TDaudeMDE::Verarbeiten_Ende() {
  TVODOveerator::Verarbeiten_Ende();
  Guarded("TDaudeMDE.Verarbeiten_Ende", [&] {
    if (Abort() || !FMemInfo) return;
    const int64_t speicher = SpeicherAusText(FMDEMem);
    int64_t summe = 0;
    for (const std::string& name : Dateien()) {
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
  return Guarded(
      "TDaudeMDE.GetFileSize", [&] { return host::Current().FileSys().Size(Pfad(file_name)); },
      int64_t{-1});
}

std::filesystem::path TDaudeMDE::Pfad(const std::string& name) {
  return host::Current().FileSys().Folder("MDEData") / name;
}

// ---- common steps of every file ----

void TDaudeMDE::DateiBeginnen(const std::string& name, const std::vector<std::string>& fields) {
  frWriter.Discard();
  frWriter.Reset();
  frWriter.SetFields(fields);
  frWriter.SetFileName(Pfad(name));
  frWriter.SetRecordEnd("[CrLf]");
  FDateiDefekt = false;
  FFehlerGemeldet = false;
  SetFileName(name);
}

void TDaudeMDE::MeldeFehler(int code, std::string_view operation, std::string_view text) {
  host::Current().Msgs().Log("VODOVE", code, text, operation, "error");
  // A file that could not be written is an error of the run, not only a message; once per file
  // is enough there.
  if (FFehlerGemeldet) return;
  FFehlerGemeldet = true;
  host::Current().Errors().Add(host::LogLevel::Error, operation, "",
                               "VODOVE " + std::to_string(code) + ": " + std::string(text));
}

bool TDaudeMDE::SchreibeSatz(int code, std::string_view operation) {
  if (FDateiDefekt) return false;
  if (!frWriter.IsOpen() && !frWriter.Open()) {
    FDateiDefekt = true;
    MeldeFehler(code, operation, frWriter.LastError());
    return false;
  }
  if (frWriter.WriteRecord(scWriteFields)) return true;
  MeldeFehler(code, operation, frWriter.LastError());
  if (!frWriter.Broken()) return true;  // only this record was refused
  // The file lost data and can never be completed: it is given up at this first failure, and
  // the run goes on with the next file.
  FDateiDefekt = true;
  frWriter.Discard();
  return false;
}

void TDaudeMDE::DateiBeenden(int code, std::string_view operation) {
  if (!frWriter.IsOpen()) return;
  if (!frWriter.Close()) MeldeFehler(code, operation, frWriter.LastError());
  if (frWriter.ReplacedCharacters() > 0) {
    host::Current().Errors().Add(
        host::LogLevel::Info, operation, "",
        terminal::ErsetzteZeichenText(frWriter.ReplacedCharacters(),
                                      frWriter.FileName().filename().string()));
  }
}

void TDaudeMDE::WriteEmptyFile() {
  Guarded("TDaudeMDE.WriteEmptyFile", [&] {
    const bool ok = frWriter.Open() && frWriter.WriteRaw("\r\n") && frWriter.Close();
    if (!ok) {
      MeldeFehler(kFehlerLeereDatei, "TDaudeMDE.WriteEmptyFile", frWriter.LastError());
      frWriter.Discard();
    }
  });
}

// ---- the files ----

void TDaudeMDE::ErzeugeFil() {
  constexpr std::string_view op = "TDaudeMDE.ErzeugeFil";
  Guarded(op, [&] {
    DateiBeginnen(kFilstamm, {"FIL=4", "ORT=40", "STRASSE=40"});
    FFiliaTab->ClearRange();
    for (bool ok = FFiliaTab->First(); ok; ok = FFiliaTab->Next()) {
      if (!Progress()) break;
      const host::Branch& b = FFiliaTab->Current();
      scWriteFields = {Zahl(b.branch_no, 4), Verbinde(b.address.postcode, b.address.city),
                       Verbinde(b.address.street, b.address.house_no)};
      if (!SchreibeSatz(kFehlerFilMit, op)) break;
    }
    DateiBeenden(kFehlerFilMit, op);
  });
  // Only a failed file is still open here; it is not published.
  frWriter.Discard();
}

void TDaudeMDE::ErzeugeMit() {
  constexpr std::string_view op = "TDaudeMDE.ErzeugeMit";
  Guarded(op, [&] {
    DateiBeginnen(kMabstamm, {"MITA=4", "NAME=40", "VORNAME=40"});
    FMandanten->ClearRange();
    bool weiter = true;
    for (bool ok = FMandanten->First(); ok && weiter; ok = FMandanten->Next()) {
      const int64_t mandant = FMandanten->Current().client_no;
      FGPData->SetRange({mandant}, {mandant});
      for (bool m = FGPData->First(); m; m = FGPData->Next()) {
        if (!Progress()) {
          weiter = false;
          break;
        }
        const host::Staff& s = FGPData->Current();
        scWriteFields = {Zahl(s.staff_no, 4), s.surname, s.first_name};
        if (!SchreibeSatz(kFehlerFilMit, op)) {
          weiter = false;
          break;
        }
      }
    }
    DateiBeenden(kFehlerFilMit, op);
  });
  frWriter.Discard();
}

void TDaudeMDE::ErzeugeArt() {
  constexpr std::string_view op = "TDaudeMDE.ErzeugeArt";
  Guarded(op, [&] {
    FArtKernDaten.Clear();
    DateiBeginnen(kArtstamm, {"ARTNU=9", "GROESSE=3", "MERKMAL=20", "SVK=7"});
    // Stock and prices are read in article order beside the article master.
    TArtikelFolge<host::StockRow> bestand(*FBestand);
    TArtikelFolge<host::PriceRow> preise(*FPreise);
    FAAFile->ClearRange();
    bool weiter = true;
    for (bool ok = FAAFile->First(); ok && weiter; ok = FAAFile->Next()) {
      if (!Progress()) break;
      const host::Article& a = FAAFile->Current();
      if (!IstExportTyp(a.type_code) || !WGNPasst(a.goods_group_no)) continue;
      if (FNullBestand) {
        int64_t summe = 0;
        bestand.Zeilen(a.id, [&](const host::StockRow& r) { summe += PhysischerBestand(r); });
        if (summe <= 0) continue;
      }

      const int32_t gg = GroessenlaufIndex(a.size_run_id);
      FArtKernDaten.Add(TORB_ArtKernDaten{a.id, gg, a.article_number});
      FGeladenePreise.clear();
      preise.Zeilen(a.id, [&](const host::PriceRow& r) { PreisMerken(r); });
      const std::optional<host::SizeRun>& run = FGroessenlaeufe[static_cast<size_t>(gg)].run;
      if (!run || run->positions.size() < 2) {
        ErzeugeArtFelderFuellen(a, "XXX", run ? run->FirstPosition() : 0);
        weiter = SchreibeSatz(kFehlerArt, op);
        continue;
      }
      for (int p = run->FirstPosition(); p <= run->LastPosition() && weiter; ++p) {
        const host::SizePosition* size = run->At(p);
        ErzeugeArtFelderFuellen(a, Zahl(size ? size->size_number : 0, 3), p);
        weiter = SchreibeSatz(kFehlerArt, op);
      }
    }
    DateiBeenden(kFehlerArt, op);
  });
  frWriter.Discard();
}

void TDaudeMDE::ErzeugeArtFelderFuellen(const host::Article& art, std::string groesse,
                                        int position) {
  std::string merkmal;
  if (FBestellNr) {
    merkmal = art.order_no;
  } else if (FMerkmal) {
    const int nr = FMerkmalNr >= 1 && FMerkmalNr <= 6 ? FMerkmalNr : 1;
    merkmal = art.features[static_cast<size_t>(nr - 1)];
  } else {
    merkmal = LieferantenText(art.supplier_partner_no) + " " + art.supplier_article_no;
  }
  scWriteFields = {art.article_number, std::move(groesse), std::move(merkmal),
                   Zahl(PreisFuerPosition(position), 7)};
}

void TDaudeMDE::ErzeugeEAN() {
  constexpr std::string_view op = "TDaudeMDE.ErzeugeEAN";
  Guarded(op, [&] {
    DateiBeginnen(kEanstamm, {"EAN=13", "ARTNU=9", "GROESSE=3"});
    TArtikelFolge<host::Barcode> barcodes(*FBarcodes);
    bool weiter = FEANExport;
    for (int i = 0; weiter && i < FArtKernDaten.Count(); ++i) {
      if (!Progress()) break;
      const TORB_ArtKernDaten& k = FArtKernDaten[i];
      const Groessenlauf& gl = FGroessenlaeufe[static_cast<size_t>(k.GGIndex)];
      if (!gl.run) {
        host::Current().Errors().Add(host::LogLevel::Warning, op, "", "GGFILE:" + gl.id);
        continue;
      }
      FEANs.clear();
      barcodes.Zeilen(k.ArtikelKey, [&](const host::Barcode& b) {
        if (b.kind == "EAN") FEANs.push_back(b);
      });
      for (int p = gl.run->FirstPosition(); p <= gl.run->LastPosition() && weiter; ++p) {
        const host::SizePosition* size = gl.run->At(p);
        if (!size) continue;
        for (const host::Barcode& bc : FEANs) {
          if (bc.size_position != p) continue;
          const std::string_view ean = Trim(bc.code);
          if (ean.empty() || !host::EanCheck(ean)) continue;
          scWriteFields = {std::string(ean), k.ArtNu, Zahl(size->size_number, 3)};
          if (!(weiter = SchreibeSatz(kFehlerEAN, op))) break;
        }
      }
    }
    // A file that could not be opened is not tried again as an empty one.
    if (Abort() || frWriter.IsOpen() || FDateiDefekt) {
      DateiBeenden(kFehlerEAN, op);
    } else {
      WriteEmptyFile();
    }
  });
  frWriter.Discard();
}

void TDaudeMDE::ErzeugeWGN() {
  constexpr std::string_view op = "TDaudeMDE.ErzeugeWGN";
  Guarded(op, [&] {
    DateiBeginnen(kWgrstamm, {"WGN=6", "SVK=7", "ARTNU=9"});
    FPS56File->ClearRange();
    for (bool ok = FPS56File->First(); ok; ok = FPS56File->Next()) {
      if (!Progress()) break;
      const host::GoodsGroupPrice& e = FPS56File->Current();
      if (!BestandTest(e.article_id) || !WGNTest(e.article_id)) continue;
      AlocArtsimple();
      const host::Article* art =
          FArtlesSimple->Find({e.article_id}) ? &FArtlesSimple->Current() : nullptr;
      int64_t svk = platform::Cents(e.retail_price);
      if (FKVKstattSVK) {
        svk = 0;
        if (art) {
          const auto& run =
              FGroessenlaeufe[static_cast<size_t>(GroessenlaufIndex(art->size_run_id))].run;
          LadePreise(e.article_id);
          svk = PreisFuerPosition(run ? run->FirstPosition() : 0);
        }
      }
      scWriteFields = {e.goods_group_no, Zahl(svk, 7), art ? art->article_number : std::string()};
      if (!SchreibeSatz(kFehlerWGN, op)) break;
    }
    if (Abort() || frWriter.IsOpen() || FDateiDefekt) {
      DateiBeenden(kFehlerWGN, op);
    } else {
      WriteEmptyFile();
    }
  });
  frWriter.Discard();
}

// ---- tests and look-ups ----

bool TDaudeMDE::BestandTest(int64_t key) {
  return Guarded(
      "TDaudeMDE.BestandTest",
      [&] {
        if (!FNullBestand) return true;
        AlocArtsimple();
        if (!FArtlesSimple->Find({key})) return false;
        return HatBestand(key);
      },
      false);
}

bool TDaudeMDE::WGNTest(int64_t key) {
  return Guarded(
      "TDaudeMDE.WGNTest",
      [&] {
        if (FWGN.empty()) return true;
        AlocArtsimple();
        const std::string goods_group =
            FArtlesSimple->Find({key}) ? FArtlesSimple->Current().goods_group_no : std::string();
        return WGNPasst(goods_group);
      },
      false);
}

bool TDaudeMDE::WGNPasst(std::string_view goods_group) const {
  return terminal::WGNPasst(FWGN, goods_group);
}

// Physical stock (kinds 1 and 8) over all branches and sizes; advised stock does not count.
int64_t TDaudeMDE::PhysischerBestand(const host::StockRow& r) {
  return terminal::PhysischerBestand(r);
}

bool TDaudeMDE::HatBestand(int64_t key) {
  FBestand->SetRange({key}, {key});
  int64_t summe = 0;
  for (bool ok = FBestand->First(); ok; ok = FBestand->Next()) {
    summe += PhysischerBestand(FBestand->Current());
  }
  return summe > 0;
}

int32_t TDaudeMDE::GroessenlaufIndex(const std::string& id) {
  int32_t index = -1;
  if (FGroessenlaufIndex.TryGetValue(id, index)) return index;
  FGroessenlaeufe.push_back({id, host::Current().Data().LoadSizeRun(id)});
  index = static_cast<int32_t>(FGroessenlaeufe.size() - 1);
  FGroessenlaufIndex.Add(id, index);
  return index;
}

void TDaudeMDE::LadePreise(int64_t key) {
  FGeladenePreise.clear();
  FPreise->SetRange({key, int64_t{0}}, {key, int64_t{0}});
  for (bool ok = FPreise->First(); ok; ok = FPreise->Next()) PreisMerken(FPreise->Current());
}

// Keeps a company-wide price of the kind in use that is valid today.
void TDaudeMDE::PreisMerken(const host::PriceRow& r) {
  if (!terminal::PreisGilt(r, FKVKstattSVK, FHeute)) return;
  FGeladenePreise.push_back({r.first_position, r.last_position, r.valid_from, r.amount});
}

int64_t TDaudeMDE::PreisFuerPosition(int position) const {
  return terminal::PreisFuerPosition(FGeladenePreise, position);
}

// The supplier's short number, or its business-partner number when it has none.
std::string TDaudeMDE::LieferantenText(int64_t partner_no) {
  std::string text;
  if (FLieferantenTexte.TryGetValue(partner_no, text)) return text;
  int64_t nummer = partner_no;
  if (partner_no != 0 && FLieferanten->Find({partner_no})) {
    const host::BusinessPartner& p = FLieferanten->Current();
    if (p.short_no != 0) nummer = p.short_no;
  }
  text = std::to_string(nummer);
  FLieferantenTexte.Add(partner_no, text);
  return text;
}

}  // namespace vela::generators
