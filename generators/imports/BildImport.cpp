/*
 * Picture import operator: it takes picture files from a local folder, or from an FTP download
 * into an intermediate folder, works out each file's product from its name, and books the pictures
 * through the host's picture manager. Verarbeiten_Start checks the settings, downloads when
 * needed, walks the folder tree into a list sorted by relative path and groups the records by
 * product in FBilderDict. Verarbeiten then loads, shrinks and re-encodes each picture as JPEG and
 * adds it to its product. Verarbeiten_Ende archives downloaded files and can delete the files
 * handled in this run and any folders left empty. Settings live in strConfig as named rows and are
 * copied to and from the fields around every load and save.
 */
#include "generators/imports/BildImport.h"

#include <sys/stat.h>

#include <algorithm>

#include "framework/Guarded.h"
#include "generators/imports/ImportFiles.h"
#include "host/Host.h"
#include "host/Pictures.h"
#include "host/SafeFile.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
namespace fs = std::filesystem;

namespace {

// Catalogue messages (group "VODOVE"; "WEBSHPEX" 1008 for transfer failures).
constexpr int kVerbindungUnbekannt = 1008;
constexpr int kLokVerzeichnisFehlt = 1010;
constexpr int kKeineVerbindung = 1011;
constexpr int kZwischenVerzeichnisFehlt = 1012;
constexpr int kVerbindungFehlgeschlagen = 1013;
constexpr int kFTPFehler = 1008;

// Used both as the Guarded name of the download and as the download's operation name.
constexpr std::string_view kDownloadOp = "TBildImport.Verarbeiten_Download";
// Picture files larger than this are not read (no camera's picture comes near it).
constexpr int64_t kMaxBildDatei = 256LL << 20;
// Folders below the processed one are searched this deep at most.
constexpr int kMaxTiefe = 64;
// The archive: folder 27 of the suite and this subfolder.
constexpr int kArchivOrdner = 27;
constexpr const char* kArchivUnterordner = "Bildimport";

// Splits at every ';' and keeps empty parts: "a;;b" gives "a", "" and "b". Text without ';',
// including empty text, gives exactly one part.
std::vector<std::string_view> Teile(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = 0;
  for (;;) {
    const size_t end = text.find(';', at);
    out.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return out;
    at = end + 1;
  }
}

// The id is written back between ';' separators, so it must hold none, and it must not be blank
// after trimming.
bool IstGueltigeId(std::string_view id) {
  return !platform::Trim(id).empty() && id.find(';') == std::string_view::npos;
}

// The error_code overload reports a missing or unreadable path as false instead of throwing.
bool IstVerzeichnis(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// "ARTMERKMAL": the marker with the type's code character, the text, the attribute and its data
// type; or the older form of text, attribute and (optionally) data type.
std::optional<TFileNameToArtikelRec> LiesArtMerkmal(std::string_view value) {
  const std::vector<std::string_view> t = Teile(value);
  TFileNameToArtikelRec r;
  // The marker may be found anywhere in the text, but it must lie in the first part; a marker only
  // in a later part makes the text invalid.
  const size_t marke = value.find(TBildImport::kTypMarke);
  if (marke != std::string_view::npos) {
    if (t.size() != 4) return std::nullopt;
    const size_t at = t[0].find(TBildImport::kTypMarke);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = t[0].substr(at + TBildImport::kTypMarke.size());
    const char c = rest.empty() ? '\0' : rest[0];
    // A code character '0' to '5' maps to enum values 0 to 5 by offset. Any other character, or
    // none after the marker, gives ftat_null.
    r.Typ = c >= '0' && c <= '5' ? static_cast<TFileNameToArtikelTypen>(c - '0') : ftat_null;
    r.Bezeichnung = t[1];
    r.MerkmalID = t[2];
    r.MerkmalDatenTyp = t[3];
    return r;
  }
  // Older form with 2 to 4 parts and a non-empty first part; the type is always
  // ftat_ArtNr_EtNr_ProduktId, and a fourth part is accepted but not used.
  if (t.size() < 2 || t.size() > 4 || t[0].empty()) return std::nullopt;
  r.Typ = ftat_ArtNr_EtNr_ProduktId;
  r.Bezeichnung = t[0];
  r.MerkmalID = t[1];
  if (t.size() > 2) r.MerkmalDatenTyp = t[2];
  return r;
}

std::string SchreibeArtMerkmal(const TFileNameToArtikelRec& r) {
  std::string out(TBildImport::kTypMarke);
  // The type is clamped to 0..5, so exactly one code digit is written. The output is always the
  // four-part marker form, which LiesArtMerkmal reads through its first branch.
  out += static_cast<char>('0' + std::clamp(static_cast<int>(r.Typ), 0, 5));
  out += ';' + r.Bezeichnung + ';' + r.MerkmalID + ';' + r.MerkmalDatenTyp;
  return out;
}

// "ARTMERKMALANP": attribute, data type, text and the value's id.
std::optional<TArtMerkmalHinterlegen> LiesArtMerkmalAnp(std::string_view value) {
  const std::vector<std::string_view> t = Teile(value);
  if (t.size() != 4) return std::nullopt;
  TArtMerkmalHinterlegen r;
  r.MerkmalID = t[0];
  r.MerkmalDatenTyp = t[1];
  r.Bezeichnung = t[2];
  // An invalid value id leaves the value list empty, and MerkmalSetzen then writes the text
  // instead.
  if (IstGueltigeId(t[3])) r.WerteVorrat.push_back({std::string(t[3]), {}});
  return r;
}

std::string SchreibeArtMerkmalAnp(const TArtMerkmalHinterlegen& r) {
  // Without an attribute, the setting is written as empty text.
  if (r.MerkmalID.empty()) return {};
  return r.MerkmalID + ';' + r.MerkmalDatenTyp + ';' + r.Bezeichnung + ';' +
         (r.WerteVorrat.empty() ? std::string() : r.WerteVorrat.front().WVId);
}

framework::SettingRule<TFileNameToArtikelRec> ArtMerkmalRegel() {
  return {"Zuordnung (T_Y_P_T_Y_P1<Typ>;Text;Merkmal;Datentyp)",
          [](std::optional<std::string_view> v, const TFileNameToArtikelRec& d,
             TFileNameToArtikelRec& m) {
            // Both a missing and an unreadable setting give the default d.
            std::optional<TFileNameToArtikelRec> r = v ? LiesArtMerkmal(*v) : std::nullopt;
            m = r ? *r : d;
          },
          SchreibeArtMerkmal, [](std::string_view v) { return LiesArtMerkmal(v).has_value(); }};
}

framework::SettingRule<TArtMerkmalHinterlegen> ArtMerkmalAnpRegel() {
  return {"Merkmal;Datentyp;Text;Wert",
          [](std::optional<std::string_view> v, const TArtMerkmalHinterlegen& d,
             TArtMerkmalHinterlegen& m) {
            // A missing setting gives the default, but an unreadable one gives an empty record.
            // The validator accepts empty text.
            if (!v) {
              m = d;
              return;
            }
            std::optional<TArtMerkmalHinterlegen> r = LiesArtMerkmalAnp(*v);
            m = r ? *r : TArtMerkmalHinterlegen{};
          },
          SchreibeArtMerkmalAnp,
          [](std::string_view v) { return v.empty() || LiesArtMerkmalAnp(v).has_value(); }};
}

// The products' lists of pictures, in the order in which the run books them.
int VergleicheSortStr(const TBildRecord& a, const TBildRecord& b) {
  // Three-way compare on SortStr: -1, 0 or 1.
  return a.SortStr.compare(b.SortStr) < 0 ? -1 : (a.SortStr == b.SortStr ? 0 : 1);
}

}  // namespace

// The texts are returned exactly as stored, trailing spaces included; ftat_null gives empty text.
const char* FileNameToArtikelText(TFileNameToArtikelTypen typ) {
  switch (typ) {
    case ftat_ArtNr_EtNr_ProduktId:
      return "Art.Nr. / Etiketten-Nr. / Produkt-ID";
    case ftat_HoLArtNr:
      return "Herst. oder Lief Art.Nr. ";
    case ftat_HerstArtNr:
      return "Hersteller Art.Nr. ";
    case ftat_LiefArtNr:
      return "Lieferant Art.Nr. ";
    case ftat_Freies_Merkmal:
      return "Frei";
    case ftat_null:
      break;
  }
  return "";
}

// Built on the first call as a function-local static; create calls Class() again and gets that
// same object.
const framework::TVODOveeratorClass& TBildImport::Class() {
  static const framework::TVODOveeratorClass cls{
      .name = "TBildImport",
      .create = [] { return std::make_unique<TBildImport>(Class()); },
      .kind = 57,
      .settings_binding = &Einstellungen(),
  };
  return cls;
}

TBildImport::TBildImport(const framework::TVODOveeratorClass& cls) : TVODOveerator(cls) {}

TBildImport::~TBildImport() = default;

// ---- settings ----

const framework::SettingsBinding<TBildImport>& TBildImport::Einstellungen() {
  using namespace framework::settings;
  using B = TBildImport;
  static const auto b =
      framework::SettingsBinding<B>()
          .Row("VORHERLOESCHEN", &B::FVorherLoeschen, IsJ(), false)
          .Row("UEBERSCHR", &B::FUeberschreiben, IsJ(), false)
          .Row("NEUEVORNE", &B::FNeueBilderVorne, IsJ(), false)
          .Row("DUPLPRUEF", &B::FDuplikatpruefung, NotN(), true)
          .Row("LOKVERZEICHNIS", &B::FLokVerzeichnis, Text(), std::string())
          .Row("BILDERLOKAL", &B::FBilderLokal, IsJ(), false)
          .Row("FTPVERBINDUNG", &B::FFTPVerbindung, Text(), std::string())
          .Row("FTPZWISCHEN", &B::FFTPDownloadVerz, Text(), std::string())
          .Row("SECUREDOWNLOAD", &B::FSecureDownload, IsJ(), false)
          .Row("NACHIMPLEERLOK", &B::FNachImpLeerLok, IsJ(), false)
          .Row("ARTMERKMAL", &B::FFileNameToArtikel, ArtMerkmalRegel(), TFileNameToArtikelRec{})
          .Row("ARTMERKMALANP", &B::FMerkmalAnpassung, ArtMerkmalAnpRegel(),
               TArtMerkmalHinterlegen{});
  return b;
}

void TBildImport::Config2Properties() {
  Guarded("TBildImport.Config2Properties", [&] { Einstellungen().Read(*this, strConfig); });
}

void TBildImport::Properties2Config() {
  Guarded("TBildImport.Properties2Config", [&] { Einstellungen().Write(*this, strConfig); });
}

void TBildImport::Config_Load(std::string_view config_name) {
  // The base load fills strConfig first, then the fields are read from it.
  TVODOveerator::Config_Load(config_name);
  Config2Properties();
}

void TBildImport::Config_Load_Dialog() {
  TVODOveerator::Config_Load_Dialog();
  Config2Properties();
}

void TBildImport::Config_Save(std::string_view config_name) {
  // The fields are written into strConfig first, so the base save stores the current values.
  Properties2Config();
  TVODOveerator::Config_Save(config_name);
}

void TBildImport::Config_Save_Dialog() {
  Properties2Config();
  TVODOveerator::Config_Save_Dialog();
}

// ---- resources ----

void TBildImport::Resources_Create() {
  TVODOveerator::Resources_Create();
  Guarded("TBildImport.Resources_Create", [&] {
    FSubDir.clear();
    // The dictionary owns each product's picture list.
    FBilderDict = std::make_unique<TORB_ObjectDictionary<TInt32Trio, TBildListe*>>(
        TORB_DictionaryOwnerships::OwnsValues);
    FABilManiDM = host::Current().Data().NewPictureManager();
    host::SystemParams& p = host::Current().Params();
    // Clamps the 64-bit system values into -1..INT32_MAX; for example, -5 becomes -1 and
    // 5000000000 becomes INT32_MAX.
    auto int32 = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -1, INT32_MAX)); };
    FBildMaxX = int32(p.GetInt("BILDMAXX"));
    FBildMaxY = int32(p.GetInt("BILDMAXY"));
    FBildQuality = int32(p.GetInt("BILDQUAL"));
    // Quality is capped at 255, and 1 is raised to 2. A value of 0 or below later means 85 in
    // LadeBild.
    if (FBildQuality > 255) FBildQuality = 255;
    if (FBildQuality == 1) FBildQuality = 2;
    FNachImpLeerLok = false;
    FDuplikatpruefung = true;
  });
}

void TBildImport::Resources_Destroy() {
  // Each member is released in its own guard, so a failure in one still lets the others go before
  // the base cleanup.
  Guarded("TBildImport.Resources_Destroy", [&] { FFTP.reset(); });
  Guarded("TBildImport.Resources_Destroy", [&] { FBilderDict.reset(); });
  Guarded("TBildImport.Resources_Destroy", [&] { FABilManiDM.reset(); });
  Guarded("TBildImport.Resources_Destroy", [&] { FHoLArtNr2ProdId.reset(); });
  TVODOveerator::Resources_Destroy();
}

void TBildImport::FilesClear() {}

void TBildImport::SetAbort(bool value) {
  TVODOveerator::SetAbort(value);
  // Passes the abort to the number map, so a dictionary fill in progress stops at its next row.
  if (FHoLArtNr2ProdId) FHoLArtNr2ProdId->Abort = value;
}

// ---- checks ----

bool TBildImport::TestData(int& message) const {
  // Local mode needs an existing local folder. Otherwise a non-blank connection name and an
  // existing intermediate folder are needed. The message is the first check that fails, and 0
  // means all passed.
  message = 0;
  if (FBilderLokal) {
    if (!IstVerzeichnis(FLokVerzeichnis)) message = kLokVerzeichnisFehlt;
  } else if (platform::Trim(FFTPVerbindung).empty()) {
    message = kKeineVerbindung;
  } else if (!IstVerzeichnis(FFTPDownloadVerz)) {
    message = kZwischenVerzeichnisFehlt;
  }
  return message == 0;
}

// ---- run log ----

void TBildImport::LogFile_Init() {
  Guarded("TBildImport.LogFile_Init", [&] {
    // Created once per object; the file name carries a "yyyymm" stamp, so runs in the same month
    // share a log.
    if (FLogFile) return;
    const std::string name = "Bildimport-" + platform::FormatLocal("yyyymm") + ".log";
    FLogFile = std::make_unique<host::RunLogFile>(host::Current().FileSys().Folder("LOG") / name);
    FLogFile->Header(ClassType().KindInfo().display_caption);
  });
}

void TBildImport::LogZeile(const std::string& text) {
  // Lines are dropped when no log file was created.
  if (FLogFile) FLogFile->Line(text);
}

// ---- collecting ----

void TBildImport::Verarbeiten_Start() {
  TVODOveerator::Verarbeiten_Start();
  Guarded("TBildImport.Verarbeiten_Start", [&] {
    LogFile_Init();
    // Cleared so that a second run on the same object does not carry over groups, folders or
    // handled files.
    if (FBilderDict) FBilderDict->Clear();
    FSubDir.clear();
    FErledigt.clear();
    // The checks come before the download: a run without a usable intermediate folder or
    // connection does not talk to the server.
    int message = 0;
    if (!TestData(message)) {
      host::Current().Msgs().Show("VODOVE", message, {}, "TBildImport.TestData");
      return;
    }
    if (FBilderLokal) {
      FVerarbVerzeichnis = FLokVerzeichnis;
    } else {
      // Downloads into the intermediate folder, which is then processed like a local one. A failed
      // download still lets whatever the folder already holds be imported.
      Verarbeiten_Download();
      FVerarbVerzeichnis = FFTPDownloadVerz;
    }
    FFileCount = 0;
    // The list is sorted by relative path, and records reach their product lists in that sorted
    // order.
    TBildListe liste(VergleicheSortStr);
    RecursionBildSuchen(FVerarbVerzeichnis, liste, 0);
    liste.Sort();
    ProduktIdsAuslesen(liste);
    for (const TBildRecord& rec : liste) {
      TBildListe* bilder = nullptr;
      if (!FBilderDict->TryGetValue(rec.ProduktId, bilder) || !bilder) {
        auto neu = std::make_unique<TBildListe>(VergleicheSortStr);
        bilder = neu.get();
        FBilderDict->Add(rec.ProduktId, std::move(neu));
      }
      bilder->Add(rec);
      // Files without a product are still grouped under the all-zero key; they are logged here and
      // skipped by Verarbeiten.
      if (rec.ProduktId == TInt32Trio{}) {
        LogZeile("Kein Artikel gefunden: " + rec.Pfad_Name_Ext.string());
      }
    }
  });
}

void TBildImport::RecursionBildSuchen(const fs::path& dir, TBildListe& liste, int tiefe) {
  Guarded("TBildImport.RecursionBildSuchen", [&] {
    std::vector<fs::path> dateien, ordner;
    std::error_code ec;
    // The error_code forms end the listing of an unreadable folder without throwing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code sec;
      const fs::file_type typ = it->symlink_status(sec).type();
      if (sec) continue;
      // Symbolic links are not followed: what the run reads and removes stays inside the folder.
      if (typ == fs::file_type::directory) {
        ordner.push_back(it->path());
      } else if (typ == fs::file_type::regular &&
                 !host::SafeFile::IsTemporaryName(it->path().filename().string())) {
        dateien.push_back(it->path());
      }
    }
    // Within a folder, files are taken in name order before the subfolders, which are also in name
    // order, so runs over the same tree list files alike.
    std::sort(dateien.begin(), dateien.end());
    std::sort(ordner.begin(), ordner.end());
    for (const fs::path& f : dateien) {
      TBildRecord rec;
      // The path relative to the processed folder in '/' form, for example "sub/x.jpg", is the
      // sort key.
      rec.SortStr = f.lexically_relative(FVerarbVerzeichnis).generic_string();
      rec.Pfad_Name_Ext = f;
      liste.Add(rec);
      FCurrentFile = f.filename();
      ++FFileCount;
      DoProgress();
      // An abort stops after the current file; records already listed stay in the list.
      if (FAbort) return;
    }
    for (const fs::path& d : ordner) {
      if (FAbort) return;
      // Every folder is recorded for the later clean-up. Folders at depth 64 are recorded but not
      // entered.
      FSubDir.push_back(d);
      if (tiefe < kMaxTiefe) RecursionBildSuchen(d, liste, tiefe + 1);
    }
  });
}

void TBildImport::ProduktIdsAuslesen(TBildListe& liste) {
  for (TBildRecord& rec : liste) {
    if (FAbort) return;
    // Each file gets its own guard, so a failing name does not stop the files after it.
    Guarded("TBildImport.ProduktIdsAuslesen", [&] {
      // The ARTMERKMAL type decides how a name is read; ftat_null leaves every record on the empty
      // product.
      switch (FFileNameToArtikel.Typ) {
        case ftat_ArtNr_EtNr_ProduktId:
          Get_ArtNr_BuchNr_BildGef(rec);
          break;
        case ftat_HoLArtNr:
        case ftat_HerstArtNr:
        case ftat_LiefArtNr:
          Get_HuLArtNr_BildGef(rec);
          break;
        case ftat_Freies_Merkmal:
          Get_Merkmal_BildGef(rec);
          break;
        case ftat_null:
          break;
      }
    });
  }
}

TInt32Trio TBildImport::ProduktID_Ermitteln(std::string_view text) {
  return Guarded(
      "TBildImport.ProduktID_Ermitteln",
      [&] {
        const std::optional<host::ProductId> p =
            host::Current().Data().ResolveArticleIdentifier(text);
        // An identifier that does not resolve, or a failing look-up, gives the empty trio.
        return p ? ToTrio(*p) : TInt32Trio{};
      },
      TInt32Trio{});
}

void TBildImport::Get_ArtNr_BuchNr_BildGef(TBildRecord& rec) {
  const std::string name = rec.Pfad_Name_Ext.stem().string();
  // For a stem of the form X, separator, Y, the article comes from X. The trimmed Y becomes the
  // booking number only when its length equals host::kBookingNoLength; otherwise the picture is
  // booked without one.
  const size_t trenner = name.find_first_of(kBuchungsTrenner);
  if (trenner != std::string::npos) {
    rec.ProduktId = ProduktID_Ermitteln(std::string_view(name).substr(0, trenner));
    const std::string_view buchung = platform::Trim(std::string_view(name).substr(trenner + 1));
    if (buchung.size() == host::kBookingNoLength) {
      rec.BuchungsNr = buchung;
      rec.BildVorhanden = FABilManiDM->BookingHasPicture(rec.BuchungsNr);
    }
    return;
  }
  // Without a separator the whole stem names the article. If the product already has a picture
  // booking, that booking is taken and the picture counts as present, so without FUeberschreiben
  // the file is skipped.
  rec.ProduktId = ProduktID_Ermitteln(name);
  if (rec.ProduktId == TInt32Trio{}) return;
  if (std::optional<std::string> b =
          FABilManiDM->ProductPictureBooking(ToProductId(rec.ProduktId))) {
    rec.BuchungsNr = *b;
    rec.BildVorhanden = true;
  }
}

void TBildImport::Get_HuLArtNr_BildGef(TBildRecord& rec) {
  // Created on first use and kept until Resources_Destroy, so the number dictionary is built once
  // and reused. Weiter drives progress during the fill and ends it when the run is aborted.
  if (!FHoLArtNr2ProdId) {
    FHoLArtNr2ProdId = std::make_unique<TORB_HerstLiefArtNr2ProdId>();
    FHoLArtNr2ProdId->Weiter = [this] {
      DoProgress();
      return !FAbort;
    };
  }
  const TFileNameToArtikelTypen t = FFileNameToArtikel.Typ;
  // ftat_HoLArtNr asks for both kinds, and the other two types ask for one kind each.
  const bool herst = t == ftat_HoLArtNr || t == ftat_HerstArtNr;
  const bool lief = t == ftat_HoLArtNr || t == ftat_LiefArtNr;
  // Writes straight into rec.ProduktId, which stays empty when no product is found.
  FHoLArtNr2ProdId->HoLArtNum_2_ProdId(rec.Pfad_Name_Ext.stem().string(), herst, rec.ProduktId,
                                       lief);
}

void TBildImport::Get_Merkmal_BildGef(TBildRecord& rec) {
  const std::string name = rec.Pfad_Name_Ext.stem().string();
  // The attribute value is the stem up to the first separator, or the whole stem; the first
  // product returned is taken.
  const std::string wert = name.substr(0, name.find_first_of(kBuchungsTrenner));
  const std::vector<host::ProductId> produkte =
      host::Current().Data().ProductsWithAttributeValue(FFileNameToArtikel.MerkmalID, wert, 1);
  if (!produkte.empty()) rec.ProduktId = ToTrio(produkte.front());
}

// ---- the download ----

void TBildImport::SetFTPEvents(host::TransferClient& client) {
  // The failure event is left unset; transfer failures reach FTPFailure through the download's
  // failure callback instead.
  client.SetEvents({.connected = [this] { FTPConnect(); },
                    .connection_failed = [this] { FTPConnectionFailed(); },
                    .failure = nullptr});
}

void TBildImport::FTPConnect() {
  FFTPConnect = true;
}

void TBildImport::FTPConnectionFailed() {
  FFTPConnect = false;
  host::Current().Msgs().Show("VODOVE", kVerbindungFehlgeschlagen, {},
                              "TBildImport.FTPConnectionFailed");
}

void TBildImport::FTPFailure(int kind, const std::string& text) {
  // When the transfer gives no text, the host's text for the failure kind is shown.
  host::Current().Msgs().Show("WEBSHPEX", kFTPFehler, text.empty() ? host::FailureText(kind) : text,
                              "TBildImport.FTPFailure");
}

void TBildImport::Verarbeiten_Download() {
  Guarded(kDownloadOp, [&] {
    FFileSetCount = 0;
    FCurrentFile = "FTPDownload Bilder";
    DoProgress();
    // An unknown connection name shows a message and skips the download only.
    std::optional<host::Connection> c = host::Current().Connections().Find(FFTPVerbindung);
    if (!c) {
      host::Current().Msgs().Show("VODOVE", kVerbindungUnbekannt, FFTPVerbindung,
                                  "TBildImport.Verarbeiten_Download");
      return;
    }
    // A zero timeout becomes 300.
    if (c->timeout_s == 0) c->timeout_s = 300;
    FFTP = host::Current().NewTransferClient(*c);
    SetFTPEvents(*FFTP);
    // Returning false once aborted lets the transfer stop.
    FFTP->SetProgress([this](int64_t, int64_t) {
      DoProgress();
      return !FAbort;
    });
    // Reset before the session. The connected event sets it, and the session reads it through the
    // lambda passed below.
    FFTPConnect = false;
    imports::TFtpDownload download({
        .operation = std::string(kDownloadOp),
        .local_folder = FFTPDownloadVerz,
        .subfolders = true,
        .protected_mode = FSecureDownload,
        .aborted = [this] { return FAbort; },
        .arrived =
            [this](const fs::path& local) {
              FCurrentFile = local.filename();
              ++FFileSetCount;
              ++FSetCount;
              DoProgress();
            },
        .failure = [this](int kind, const std::string& text) { FTPFailure(kind, text); },
    });
    download.Session(*FFTP, *c, [this] { return FFTPConnect; });
    FFTP.reset();
  });
  // Also releases the client when the guarded body ended before its own reset.
  FFTP.reset();
}

// ---- importing ----

bool TBildImport::LadeBild(const TBildRecord& rec, std::string& jpeg) {
  try {
    host::TLeadGraphic g;
    // Only a regular file up to kMaxBildDatei bytes is read. A limit of 0 or below means no limit
    // on that side, and any exception counts as a defective picture.
    g.LoadFromRegularFile(rec.Pfad_Name_Ext, kMaxBildDatei);
    const int max_x = FBildMaxX > 0 ? FBildMaxX : INT32_MAX;
    const int max_y = FBildMaxY > 0 ? FBildMaxY : INT32_MAX;
    g.Reduce(max_x, max_y);
    jpeg = g.SaveToBuffer(".jpg", FBildQuality > 0 ? FBildQuality : 85);
    return true;
  } catch (const std::exception& e) {
    LogZeile("Defektes Bild: " + rec.Pfad_Name_Ext.string());
    host::Current().Errors().Add(host::LogLevel::Warning, "TBildImport.Verarbeiten", "",
                                 "Defektes Bild: " + host::Printable(e.what(), 300));
    return false;
  }
}

void TBildImport::MerkmalSetzen(const TInt32Trio& produkt) {
  Guarded("TBildImport.Verarbeiten.MerkmalSetzen", [&] {
    const TArtMerkmalHinterlegen& m = FMerkmalAnpassung;
    std::string wert, wert_id;
    // Data type "1" is stored as yes/no: a value id "J" or "1" writes "J", and any other id, or
    // none, writes "N". Other types write the text when no value id is set, and otherwise the id
    // as both value and value id.
    if (m.MerkmalDatenTyp == "1") {
      const std::string v = m.WerteVorrat.empty() ? std::string() : m.WerteVorrat.front().WVId;
      wert = v == "J" || v == "1" ? "J" : "N";
    } else if (m.WerteVorrat.empty()) {
      wert = m.Bezeichnung;
    } else {
      wert = wert_id = m.WerteVorrat.front().WVId;
    }
    host::Current().Data().SetArticleAttribute(ToProductId(produkt), m.MerkmalID, wert, wert_id);
  });
}

void TBildImport::Verarbeiten() {
  Guarded("TBildImport.Verarbeiten", [&] {
    // Nothing to do when the start step stopped before collecting, or resources were not created.
    if (!FBilderDict || !FABilManiDM) return;
    for (const auto& [produkt, bilder] : *FBilderDict) {
      if (FAbort) break;
      if (produkt == TInt32Trio{} || !bilder || bilder->IsEmpty()) continue;
      const bool offen = Guarded(
          "TBildImport.Verarbeiten",
          [&] {
            // When opening fails, the product is skipped without FinishProduct.
            FABilManiDM->OpenProduct(ToProductId(produkt), FVorherLoeschen);
            return true;
          },
          false);
      if (!offen) continue;
      bool gebucht = false;
      for (const TBildRecord& rec : *bilder) {
        if (FAbort) break;
        ++FCurFileCount;
        FCurrentFile = rec.Pfad_Name_Ext.filename();
        // A picture that already exists and is not to be overwritten still counts as handled, so
        // LokalLeeren may delete its file.
        if (rec.BildVorhanden && !FUeberschreiben) {
          FErledigt.insert(rec.Pfad_Name_Ext);
          DoProgress();
          continue;
        }
        std::string jpeg;
        // A picture that fails to load stays out of FErledigt and is kept on disk.
        if (LadeBild(rec, jpeg)) {
          Guarded("TBildImport.Verarbeiten", [&] {
            host::ArticlePictureManager::Picture p;
            p.bytes = std::move(jpeg);
            p.file_name = rec.Pfad_Name_Ext.stem().string() + ".jpg";
            p.booking_no = rec.BuchungsNr;
            p.duplicate_check = FDuplikatpruefung;
            p.in_front = FNeueBilderVorne;
            FABilManiDM->AddPicture(p);
            FErledigt.insert(rec.Pfad_Name_Ext);
            gebucht = true;
            ++FFileSetCount;
            ++FSetCount;
          });
        }
        DoProgress();
      }
      // The attribute is set only when at least one picture of this product was booked.
      if (gebucht && !FMerkmalAnpassung.MerkmalID.empty()) MerkmalSetzen(produkt);
      // Runs for every opened product, also after an abort broke the inner loop.
      Guarded("TBildImport.Verarbeiten", [&] { FABilManiDM->FinishProduct(); });
    }
    DoProgress();
  });
}

// ---- after the import ----

void TBildImport::Archivieren() {
  Guarded("TBildImport.Verarbeiten_Ende", [&] {
    const fs::path archiv =
        host::Current().FileSys().FolderByKind(kArchivOrdner) / kArchivUnterordner;
    // Throws when the folder cannot be created, which ends archiving for this run.
    fs::create_directories(archiv);
    for (const fs::path& datei : imports::RegularFiles(FFTPDownloadVerz)) {
      Guarded("TBildImport.Verarbeiten_Ende", [&] {
        // Each file is renamed in place to its stamped name, then moved into the archive under
        // that name; every file has its own guard, so one failure leaves the rest.
        const std::string gestempelt = imports::GetTempFTPFileName(datei.filename().string());
        const fs::path vor_ort = datei.parent_path() / gestempelt;
        imports::MoveReplacing(datei, vor_ort);
        imports::MoveReplacing(vor_ort, archiv / gestempelt);
      });
    }
  });
}

void TBildImport::LokalLeeren() {
  Guarded("TBildImport.Verarbeiten_Ende", [&] {
    host::Files& files = host::CurrentFiles();
    for (const fs::path& datei : FErledigt) {
      std::error_code ec;
      // Links and non-files are skipped, and only names the host takes as pictures are deleted.
      if (fs::symlink_status(datei, ec).type() != fs::file_type::regular) continue;
      if (!host::IsPictureFileName(datei)) continue;
      if (!files.Delete(datei)) {
        host::Current().Errors().Add(host::LogLevel::Error, "TBildImport.Verarbeiten_Ende", "",
                                     "Löschen NICHT erfolgreich: " + datei.string());
      }
    }
    // Last visited first; only empty folders go, and a folder that has become a link stays.
    for (auto it = FSubDir.rbegin(); it != FSubDir.rend(); ++it) {
      std::error_code ec;
      if (fs::symlink_status(*it, ec).type() != fs::file_type::directory) continue;
      // A parent is recorded before its subfolders, so the reverse walk meets the subfolders first
      // and a parent they leave empty can go. ENOTEMPTY and EEXIST mean a folder that still holds
      // files and are not logged.
      if (::rmdir(it->c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST) {
        host::Current().Errors().Add(host::LogLevel::Warning, "TBildImport.Verarbeiten_Ende", "",
                                     "Verzeichnis nicht entfernt: " + it->string());
      }
    }
  });
}

void TBildImport::Verarbeiten_Ende() {
  Guarded("TBildImport.Verarbeiten_Ende", [&] {
    // Only downloaded files are archived; a local folder is never archived.
    if (!FBilderLokal) Archivieren();
    if (FNachImpLeerLok) LokalLeeren();
  });
  // Called outside the guard, so the base step runs even when clean-up fails.
  TVODOveerator::Verarbeiten_Ende();
}

}  // namespace vela::generators
