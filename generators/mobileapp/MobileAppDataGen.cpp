/*
 * Builds one data file per mobile app, fills it in fixed sections and uploads the files by FTP,
 * then takes in the apps' pictures. Config_Load reads the options record through the Einstellungen
 * binding and, when no client-to-app list is set, fills one in; Resources_InitF reads the picture
 * limits. Verarbeiten loads the branch table into FFilialen/FFilialIndex, opens one RecordWriter
 * per app, and writes password, date and branch sections for each app before the sales and
 * comparison sections, which serve all apps in one journal pass. Each section goes through
 * WriterFields, WriterActivate, WriteRecord and WriterDeactivate in that order. At the end all
 * files are closed and uploaded, or all are discarded and deleted.
 */
#include "generators/mobileapp/MobileAppDataGen.h"

#include <algorithm>
#include <cmath>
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

// Prefix of every operation name in the log; Op joins it to the operation, giving names of the
// same form as the picture intake's constants.
constexpr const char* kKlasse = "TORB_Mobile_App_DataGen";
// The connection store's program key of the export's connections.
constexpr std::string_view kProgramm = "MOBILEAPP";
// The longest interval a run reads, in days (ten years).
constexpr int kMaxIntervall = 3660;

std::string Op(std::string_view operation) {
  return std::string(kKlasse) + "." + std::string(operation);
}

// Name and width of every record field; WriterFields takes sections' fields from here by name, and
// WriteRecord checks strict values against the widths the writer reports.
constexpr std::array<TORB_Writer_FieldInfo, 16> kFelder = {{
    {"Kennung", 6},
    {"Passwort", 32},
    {"UmsatzFiliale", 4},
    {"UmsatzDatum", 8},
    {"UmsatzUhrzeit", 6},
    {"UmsatzWert", 10},
    {"UmsatzMenge", 6},
    {"FilialNr", 4},
    {"FilialName", 40},
    {"FilialOrt", 40},
    {"FilialStrasse", 40},
    {"FilialHausNr", 10},
    {"FilialTelNr", 30},
    {"FilialEMail", 80},
    {"FilialGruppe", 40},
    {"Datum", 14},
}};

// The branch texts are cut at their width; every other field (tags, numbers, dates, the
// password) must fit whole.
bool Streng(std::string_view name) {
  // Lenient are the names that start with "Filial", except "FilialNr": "FilialName" gives false,
  // while "FilialNr" and "UmsatzWert" give true. WriteRecord refuses a strict value that is too
  // wide or holds a control character.
  return name.rfind("Filial", 0) != 0 || name == "FilialNr";
}

// "%Nd": right-aligned in width characters (wider numbers come out whole, and are refused).
std::string Rechts(int64_t v, size_t width) {
  // Example: v = 1234, width 10 gives six blanks and "1234"; width 2 gives "1234" unchanged.
  std::string s = platform::FormatInt(v);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// "%.4d".
std::string Nummer4(int64_t v) {
  // The sign goes before the padding, so -7 gives "-0007" and 7 gives "0007".
  if (v < 0) return "-" + platform::FormatInt(-v, 4);
  return platform::FormatInt(v, 4);
}

std::string DatumText(std::chrono::sys_days d, std::string_view muster) {
  return platform::FormatDate(std::chrono::year_month_day{d}, muster);
}

std::optional<int> GanzeZahl(std::string_view t) {
  // The text is trimmed first, so " 12 " reads as 12; a number outside the int range gives
  // nullopt, just like text that does not parse.
  const std::optional<int64_t> n = platform::TryParseInt(platform::Trim(t));
  if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
  return static_cast<int>(*n);
}

std::vector<std::string_view> Teile(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // The condition start <= size lets the piece after a trailing separator be looked at. Blank
  // pieces are dropped but kept pieces stay untrimmed: "1; ;7" gives "1" and "7", and empty text
  // gives an empty list.
  while (start <= text.size()) {
    const size_t end = text.find(sep, start);
    const std::string_view teil =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!platform::Trim(teil).empty()) out.push_back(teil);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// A list setting read by its text form; entries that do not parse are skipped with a warning.
template <class E>
framework::SettingRule<std::vector<E>> ListenRegel(
    std::string name, std::vector<E> (*lesen)(std::string_view, std::vector<std::string>*),
    std::string (*schreiben)(const std::vector<E>&)) {
  // The copy is taken before name is moved into the rule, so the read lambda reports the label and
  // not a moved-from string.
  const std::string label = name;
  return {std::move(name),
          [lesen, n = label](std::optional<std::string_view> v, const std::vector<E>& d,
                             std::vector<E>& m) {
            // A missing setting takes the row's default unchanged.
            if (!v) {
              m = d;
              return;
            }
            std::vector<std::string> skipped;
            // The entries that parse are kept even when others are skipped; each skipped entry
            // gets its own warning.
            m = lesen(*v, &skipped);
            for (const std::string& s : skipped) {
              host::Current().Errors().Add(host::LogLevel::Warning, Op("Config_Load"), "",
                                           n + ": Eintrag übergangen: " + host::Quoted(s));
            }
          },
          schreiben,
          [lesen](std::string_view v) {
            // Readable only when not one entry would be skipped, so a text with a single bad entry
            // counts as unreadable here.
            std::vector<std::string> skipped;
            lesen(v, &skipped);
            return skipped.empty();
          }};
}

// Connection name; empty (or missing) reads as the standard connection.
framework::SettingRule<std::string> VerbindungRegel() {
  return {"connection name",
          [](std::optional<std::string_view> v, const std::string&, std::string& m) {
            // Missing, empty and all-blank values all become kAppStandardVerbindung; writing
            // returns the stored name as it is and every text counts as readable.
            const std::string_view t = v ? platform::Trim(*v) : std::string_view();
            m = t.empty() ? std::string(kAppStandardVerbindung) : std::string(t);
          },
          [](const std::string& m) { return m; }, [](std::string_view) { return true; }};
}

// A rule of one field of the options record, as a rule of the whole record (the binding holds
// members of the generator; the options are one of them).
template <class T>
framework::SettingRule<TORB_Mobile_App_Optionen> Feld(T TORB_Mobile_App_Optionen::*feld,
                                                      framework::SettingRule<T> regel) {
  // The pointer to member narrows each whole-record callback to one field: read fills only m.*feld
  // from d.*feld, so every Row of the binding touches just its own option.
  return {regel.name,
          [feld, read = regel.read](std::optional<std::string_view> v,
                                    const TORB_Mobile_App_Optionen& d,
                                    TORB_Mobile_App_Optionen& m) { read(v, d.*feld, m.*feld); },
          [feld, write = regel.write](const TORB_Mobile_App_Optionen& m) { return write(m.*feld); },
          regel.readable};
}

}  // namespace

void ExportData_Init(TORB_AppGen_Bucket& bucket) {
  // Value-initialises the bucket, so quantity and value start at zero.
  bucket = TORB_AppGen_Bucket{};
}

void ExportStruct_Init(TORB_AppGen_Export_Struct& s, size_t branches) {
  // One row per branch, in FFilialen order; Umsaetze calls this again after each day is written so
  // the next day counts from zero.
  s.assign(branches, {});
  for (auto& row : s) {
    for (auto& b : row) ExportData_Init(b);
  }
}

const framework::TVODOveeratorClass& TORB_Mobile_App_DataGen::Class() {
  // A function-local static, built once; create calls Class() only when an instance is made, after
  // cls is ready, and the binding pointer refers to the static of Einstellungen.
  static const framework::TVODOveeratorClass cls{
      .name = kKlasse,
      .create = [] { return std::make_unique<TORB_Mobile_App_DataGen>(Class()); },
      .kind = 31,
      .settings_binding = &Einstellungen(),
  };
  return cls;
}

TORB_Mobile_App_DataGen::TORB_Mobile_App_DataGen(const framework::TVODOveeratorClass& cls)
    : TVODOveerator(cls) {
  // The connection name has the standard value even before any configuration is read.
  FOptionen.FTP_Verbindung = std::string(kAppStandardVerbindung);
}

TORB_Mobile_App_DataGen::~TORB_Mobile_App_DataGen() = default;

// ---- settings ----

std::vector<int> TORB_Mobile_App_DataGen::FilialListeLesen(std::string_view text,
                                                           std::vector<std::string>* skipped) {
  std::vector<int> out;
  // Example: "1;x; 7" gives {1, 7} and puts "x" into skipped.
  for (std::string_view t : Teile(text, ';')) {
    if (const std::optional<int> n = GanzeZahl(t)) {
      out.push_back(*n);
    } else if (skipped) {
      skipped->emplace_back(t);
    }
  }
  return out;
}

std::string TORB_Mobile_App_DataGen::FilialListeText(const std::vector<int>& liste) {
  // Joins with ';' and no blanks, the form FilialListeLesen reads back; an empty list gives empty
  // text.
  std::string out;
  for (int n : liste) {
    if (!out.empty()) out += ';';
    platform::AppendInt(out, n);
  }
  return out;
}

std::vector<TORB_LizNrMand> TORB_Mobile_App_DataGen::ZuordnungLesen(
    std::string_view text, std::vector<std::string>* skipped) {
  std::vector<TORB_LizNrMand> out;
  for (std::string_view t : Teile(text, ';')) {
    // "client-partner#app"
    const std::string_view e = platform::Trim(t);
    const size_t raute = e.rfind('#');
    // The '-' is looked for from index 1 on, so a leading minus stays with the client number.
    // Example: "12-5#3" has '#' at 4 and '-' at 2, giving client 12, partner 5, app 3; an entry
    // lacking '#' or that '-' is skipped.
    const size_t strich = raute == std::string_view::npos ? raute : e.substr(0, raute).find('-', 1);
    std::optional<int> mandant, partner, app;
    if (strich != std::string_view::npos) {
      mandant = GanzeZahl(e.substr(0, strich));
      partner = GanzeZahl(e.substr(strich + 1, raute - strich - 1));
      app = GanzeZahl(e.substr(raute + 1));
    }
    if (mandant && partner && app) {
      out.push_back({{*mandant, *partner}, *app});
    } else if (skipped) {
      skipped->emplace_back(t);
    }
  }
  return out;
}

std::string TORB_Mobile_App_DataGen::ZuordnungText(const std::vector<TORB_LizNrMand>& liste) {
  // Writes each entry as client-partner#app joined by ';', the form ZuordnungLesen reads.
  std::string out;
  for (const TORB_LizNrMand& z : liste) {
    if (!out.empty()) out += ';';
    platform::AppendInt(out, z.Mandant.Int1);
    out += '-';
    platform::AppendInt(out, z.Mandant.Int2);
    out += '#';
    platform::AppendInt(out, z.App);
  }
  return out;
}

const framework::SettingsBinding<TORB_Mobile_App_DataGen>&
TORB_Mobile_App_DataGen::Einstellungen() {
  using namespace framework::settings;
  using G = TORB_Mobile_App_DataGen;
  using O = TORB_Mobile_App_Optionen;
  // The defaults of every row; only the connection name differs from a value-initialised record.
  static const O standard = [] {
    O o;
    o.FTP_Verbindung = std::string(kAppStandardVerbindung);
    return o;
  }();
  // Each row names a configuration key, the options member, the rule and the default; the interval
  // is limited to 0 through kMaxIntervall days.
  static const auto b =
      framework::SettingsBinding<G>()
          .Row("EXPORTINTERVALL", &G::FOptionen,
               Feld(&O::ExportIntervall, Integer<int>(0, kMaxIntervall)), standard)
          .Row("EXPORTVERGLEICH", &G::FOptionen, Feld(&O::ExportVergleichdaten, IsJ()), standard)
          .Row("EXPORTFILNEG", &G::FOptionen,
               Feld(&O::Filial_NegativListe,
                    ListenRegel<int>("list of branch numbers \"1;7\"", &G::FilialListeLesen,
                                     &G::FilialListeText)),
               standard)
          .Row("PASSWORT", &G::FOptionen, Feld(&O::Passwort, Text()), standard)
          .Row("LIZNRMAND", &G::FOptionen,
               Feld(&O::LizNrMand_Zuordnung,
                    ListenRegel<TORB_LizNrMand>("list of client-partner#app", &G::ZuordnungLesen,
                                                &G::ZuordnungText)),
               standard)
          .Row("FTPVERBINDUNG", &G::FOptionen, Feld(&O::FTP_Verbindung, VerbindungRegel()),
               standard);
  return b;
}

void TORB_Mobile_App_DataGen::Config_Load(std::string_view config_name) {
  // The base class loads first; the settings are then read from strConfig.
  TVODOveerator::Config_Load(config_name);
  Guarded(Op("Config_Load"), [&] {
    Einstellungen().Read(*this, strConfig);
    // A negative app count from the context is taken as zero.
    FOptionen.Anzahl_Apps = std::max(0, host::Current().Context().Data().app_count);
    // Example: two clients and three apps give six entries, each client paired with app 1, 2 and
    // 3. A later Config_Save writes this filled list back as explicit entries.
    if (FOptionen.LizNrMand_Zuordnung.empty()) {
      // Every app shows every client.
      std::vector<TIntPair> mandanten;
      auto rd = host::Current().Data().Clients();
      rd->Open();
      for (bool ok = rd->First(); ok; ok = rd->Next()) {
        mandanten.push_back(
            {rd->Current().client_no, static_cast<int32_t>(rd->Current().partner_no)});
      }
      for (int k = 1; k <= FOptionen.Anzahl_Apps; ++k) {
        for (const TIntPair& m : mandanten) FOptionen.LizNrMand_Zuordnung.push_back({m, k});
      }
    }
  });
}

void TORB_Mobile_App_DataGen::Config_Save(std::string_view config_name) {
  Guarded(Op("Config_Save"), [&] {
    // A blank connection name is stored as the standard one; the settings are written before the
    // base class saves.
    if (platform::Trim(FOptionen.FTP_Verbindung).empty())
      FOptionen.FTP_Verbindung = std::string(kAppStandardVerbindung);
    Einstellungen().Write(*this, strConfig);
  });
  TVODOveerator::Config_Save(config_name);
}

// ---- resources ----

void TORB_Mobile_App_DataGen::Resources_Create() {
  // The picture manager is made after the base resources; Bilder_mitArtNr_verarbeiten throws when
  // it is missing.
  TVODOveerator::Resources_Create();
  Guarded(Op("Resources_Create"),
          [&] { FABilManiDM = host::Current().Data().NewPictureManager(); });
}

void TORB_Mobile_App_DataGen::Resources_Destroy() {
  Guarded(Op("Resources_Destroy"), [&] {
    // frWriter points into FWriters, so both are cleared together; the picture manager is released
    // in its own Guarded call so a failure here does not skip it.
    FWriters.clear();
    frWriter = nullptr;
  });
  Guarded(Op("Resources_Destroy"), [&] { FABilManiDM.reset(); });
  TVODOveerator::Resources_Destroy();
}

void TORB_Mobile_App_DataGen::Resources_InitF(std::string_view user_name) {
  TVODOveerator::Resources_InitF(user_name);
  Guarded(Op("Resources_InitF"), [&] {
    host::SystemParams& p = host::Current().Params();
    // Values are clamped to -1 through INT32_MAX; BuchePic treats a size of zero or less as no
    // limit and a quality of zero or less as 85. Quality is then capped at 255 and a value of 1
    // becomes 2.
    auto int32 = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -1, INT32_MAX)); };
    FBildMaxX = int32(p.GetInt("BILDMAXX"));
    FBildMaxY = int32(p.GetInt("BILDMAXY"));
    FBildQuality = int32(p.GetInt("BILDQUAL"));
    if (FBildQuality > 255) FBildQuality = 255;
    if (FBildQuality == 1) FBildQuality = 2;
  });
}

void TORB_Mobile_App_DataGen::Resources_DoneF(std::string_view user_name) {
  TVODOveerator::Resources_DoneF(user_name);
  // The number-to-product resolver is made on demand by extractProdId; dropping it here means the
  // next run starts with a new one.
  Guarded(Op("Resources_DoneF"), [&] { FHoLArtNr2ProdID.reset(); });
}

void TORB_Mobile_App_DataGen::SetAbort(bool value) {
  TVODOveerator::SetAbort(value);
  // The resolver takes the abort flag only when made, so later changes are passed on here.
  if (FHoLArtNr2ProdID) FHoLArtNr2ProdID->Abort = value;
}

// Example: app 2 writes "LizNr_2_IOSDATA.EXP" in the "MDEData" folder; UploadData sends it as
// "IOSDATA.EXP" into folder "APP_2".
fs::path TORB_Mobile_App_DataGen::DataFile(int k) {
  return host::Current().FileSys().Folder("MDEData") /
         ("LizNr_" + platform::FormatInt(k) + "_IOSDATA.EXP");
}

void TORB_Mobile_App_DataGen::FilesClear() {
  // Deletes each app's data file, throwing at the first one that exists but cannot be deleted,
  // then hands the same names to host::RemoveTemporaries for that folder.
  Guarded(Op("FilesClear"), [&] {
    host::Files& files = host::Current().FileSys();
    std::vector<std::string> names;
    for (int k = 1; k <= FOptionen.Anzahl_Apps; ++k) {
      const fs::path f = DataFile(k);
      names.push_back(f.filename().string());
      if (files.Exists(f) && !files.Delete(f))
        throw std::runtime_error("Datei konnte nicht gelöscht werden: " + f.string());
    }
    if (!names.empty()) host::RemoveTemporaries(files, files.Folder("MDEData"), names);
  });
}

// ---- helpers ----

void TORB_Mobile_App_DataGen::Trace(std::string_view operation, std::string_view text) {
  host::Current().Errors().Add(host::LogLevel::Trace, Op(operation), "", text);
}

void TORB_Mobile_App_DataGen::Fehler(std::string_view operation, std::string_view text) {
  host::Current().Errors().Add(host::LogLevel::Error, Op(operation), "", text);
}

// Integer division truncates towards zero, so r carries z's sign and each sign needs its own test.
// Example: 250 gives 2, 350 gives 4, 149 gives 1, -250 gives -2.
int64_t TORB_Mobile_App_DataGen::Hundertstel(int64_t z) {
  int64_t q = z / 100, r = z % 100;
  // Towards the nearest, halves to the even quotient.
  if (r > 50 || (r == 50 && q % 2 != 0)) ++q;
  if (r < -50 || (r == -50 && q % 2 != 0)) --q;
  return q;
}

int64_t TORB_Mobile_App_DataGen::Zehntausendstel(double value) {
  const double x = value * 10000.0;
  // The limit keeps x below 2^53, where every whole double is exact, so the casts below lose
  // nothing; NaN and infinity are refused too.
  if (!std::isfinite(x) || std::fabs(x) > 9.0e15)
    throw std::runtime_error("Umsatzwert außerhalb des Bereichs: " +
                             platform::FormatFixed(value, 4));
  const double unten = std::floor(x);
  const double rest = x - unten;
  // A decimal value such as 0.00005 is a binary fraction a hair above or below the half; what
  // lies within the representation's error of the half counts as the half.
  const double eps = 1e-9 * std::max(1.0, std::fabs(x));
  // Example: 1.23456 gives 12345.6 and so 12346; 0.00015 gives 1.5, odd floor 1, so 2; -2.5/10000
  // gives floor -3, odd, so -2.
  if (std::fabs(rest - 0.5) <= eps) {
    const int64_t u = static_cast<int64_t>(unten);
    return u % 2 == 0 ? u : u + 1;
  }
  return static_cast<int64_t>(rest < 0.5 ? unten : unten + 1);
}

bool TORB_Mobile_App_DataGen::MandLizNr_ausgewaehlt(const TIntPair& mandant, int k) const {
  const auto& z = FOptionen.LizNrMand_Zuordnung;
  // A match needs the same client, partner and app number.
  return std::find(z.begin(), z.end(), TORB_LizNrMand{mandant, k}) != z.end();
}

bool TORB_Mobile_App_DataGen::Filial_Check(int filiale) const {
  const auto& l = FOptionen.Filial_NegativListe;
  // True when the branch is not on the negative list.
  return std::find(l.begin(), l.end(), filiale) == l.end();
}

const std::array<TORB_Writer_FieldInfo, 16>& TORB_Mobile_App_DataGen::FieldInfos() {
  return kFelder;
}

std::string TORB_Mobile_App_DataGen::GenerateFieldDef(const TORB_Writer_FieldInfo& f) {
  // Example: {"Kennung", 6} gives "Kennung=6".
  return std::string(f.Name) + "=" + platform::FormatInt(f.Length);
}

std::string TORB_Mobile_App_DataGen::GetTempFTPFileName(std::string_view name) {
  // Example: "art_1.jpg" gives "art_1_" plus the local time in 14 digits plus ".tmp".
  const fs::path p{std::string(name)};
  return p.stem().string() + "_" + platform::FormatLocal(platform::Now(), "yyyymmddhhnnss") +
         ".tmp";
}

// ---- the writer ----

void TORB_Mobile_App_DataGen::WriterDefaultInit() {
  // The active writer is flushed before its field lists are cleared, so starting a new section
  // always closes off the previous one.
  WriterDeactivate();
  FFelder.clear();
  FStreng.clear();
}

void TORB_Mobile_App_DataGen::WriterFields(std::initializer_list<std::string_view> names) {
  WriterDefaultInit();
  // FFelder and FStreng are filled in the order given, and WriteRecord indexes both by field
  // position, so the values must come in that same order; an unknown name throws.
  for (std::string_view n : names) {
    const auto it = std::find_if(kFelder.begin(), kFelder.end(),
                                 [&](const TORB_Writer_FieldInfo& f) { return f.Name == n; });
    if (it == kFelder.end()) throw std::logic_error("unknown record field " + std::string(n));
    FFelder.push_back(GenerateFieldDef(*it));
    FStreng.push_back(Streng(n));
  }
}

bool TORB_Mobile_App_DataGen::WriterActivate(int k) {
  // k is 1-based and FWriters holds app k at k-1.
  if (k < 1 || static_cast<size_t>(k) > FWriters.size() || !FWriters[static_cast<size_t>(k - 1)])
    throw std::logic_error("no writer for app " + platform::FormatInt(k));
  frWriter = FWriters[static_cast<size_t>(k - 1)].get();
  // The file is opened only on the first activation; later sections of the same run append to it.
  // The fields are set on every call because each section has its own layout.
  if (!frWriter->IsOpen()) {
    frWriter->SetFileName(DataFile(k));
    frWriter->SetRecordEnd("[CrLf]");
    if (!frWriter->Open())
      throw std::runtime_error(DataFile(k).string() + ": " + frWriter->LastError());
  }
  frWriter->SetFields(FFelder);
  return true;
}

void TORB_Mobile_App_DataGen::WriterDeactivate() {
  // frWriter is cleared before the flush, so a throwing flush leaves no active writer; the error
  // flag makes Verarbeiten discard every file.
  platform::RecordWriter* w = std::exchange(frWriter, nullptr);
  if (w && w->IsOpen() && !w->Flush()) {
    FAbschnittFehler = true;
    throw std::runtime_error("Schreibfehler: " + w->LastError());
  }
}

void TORB_Mobile_App_DataGen::WriteRecord(const std::vector<std::string>& values) {
  if (!frWriter) throw std::logic_error("no active writer");
  const auto& felder = frWriter->Fields();
  for (size_t i = 0; i < values.size() && i < felder.size(); ++i) {
    if (!FStreng[i]) continue;
    // The width counts CP1252 bytes, so a two-byte UTF-8 "ä" counts as one character; a value
    // without a field is not checked.
    const size_t breite = platform::ToCp1252(values[i]).bytes.size();
    if (breite > felder[i].width) {
      // The password's value is never shown.
      const bool geheim = felder[i].name == "Passwort";
      throw std::runtime_error(values[0] + ": " + felder[i].name + " ist breiter als " +
                               platform::FormatInt(static_cast<int64_t>(felder[i].width)) +
                               " Zeichen" +
                               (geheim ? std::string() : ": " + host::Quoted(values[i])));
    }
  }
  // A line break inside a field would end the record early: texts get blanks instead of control
  // characters, any other field with one is refused.
  std::vector<std::string> werte = values;
  for (size_t i = 0; i < werte.size() && i < felder.size(); ++i) {
    for (char& ch : werte[i]) {
      // The test works on unsigned bytes, so the bytes of UTF-8 letters, all 0x80 or above, pass
      // untouched.
      if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) continue;
      if (FStreng[i]) {
        throw std::runtime_error(values[0] + ": " + felder[i].name + " enthält ein Steuerzeichen");
      }
      ch = ' ';
    }
  }
  // The error starts with the record's tag, values[0].
  if (!frWriter->WriteRecord(werte)) {
    throw std::runtime_error("Der Satz " + values[0] +
                             " wurde nicht geschrieben: " + frWriter->LastError());
  }
}

// ---- sections ----

bool TORB_Mobile_App_DataGen::ExportPasswort(int k) {
  // A blank password skips the section and counts as success; a password with blanks is written as
  // it stands.
  if (platform::Trim(FOptionen.Passwort).empty()) return true;
  return Guarded(
      Op("ExportPasswort"),
      [&] {
        Trace("ExportPasswort", "App " + platform::FormatInt(k));
        FCurFileCount = 2;
        FFileSetCount = 0;
        DoProgress();
        WriterFields({"Kennung", "Passwort"});
        WriterActivate(k);
        WriteRecord({"#IPAS#", FOptionen.Passwort});
        WriterDeactivate();
        return true;
      },
      false);
}

bool TORB_Mobile_App_DataGen::ExportDatum(int k) {
  return Guarded(
      Op("ExportDatum"),
      [&] {
        Trace("ExportDatum", "App " + platform::FormatInt(k));
        FCurFileCount = 2;
        FFileSetCount = 0;
        DoProgress();
        WriterFields({"Kennung", "Datum"});
        WriterActivate(k);
        // The 14-digit local timestamp fills the Datum field of width 14 exactly.
        WriteRecord({"#IDAT#", platform::FormatLocal(platform::Now(), "yyyymmddhhnnss")});
        WriterDeactivate();
        return true;
      },
      false);
}

void TORB_Mobile_App_DataGen::FilialenLaden() {
  FFilialen.clear();
  FFilialIndex.clear();
  // Partner numbers by client, so each branch's client-partner pair can be built; a branch whose
  // client is missing gets partner 0.
  std::map<int, int32_t> partner;
  auto mandanten = host::Current().Data().Clients();
  mandanten->Open();
  for (bool ok = mandanten->First(); ok; ok = mandanten->Next())
    partner[mandanten->Current().client_no] = static_cast<int32_t>(mandanten->Current().partner_no);
  auto rd = host::Current().Data().Branches();
  rd->Open();
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    const host::Branch& b = rd->Current();
    const auto p = partner.find(b.client_no);
    // Rows follow the branch table's order; if a branch number repeats, the index keeps its first
    // row.
    FFilialIndex.emplace(b.branch_no, FFilialen.size());
    FFilialen.push_back({b.branch_no, {b.client_no, p == partner.end() ? 0 : p->second}});
  }
}

bool TORB_Mobile_App_DataGen::ExportFilialen(int k) {
  return Guarded(
      Op("ExportFilialen"),
      [&] {
        Trace("ExportFilialen", "App " + platform::FormatInt(k));
        FCurFileCount = 1;
        FFileSetCount = 0;
        SetCurrentFile("Filialen");
        DoProgress();
        WriterFields({"Kennung", "FilialNr", "FilialName", "FilialOrt", "FilialStrasse",
                      "FilialHausNr", "FilialTelNr", "FilialEMail", "FilialGruppe"});
        WriterActivate(k);
        bool gut = true;
        int position = 0;
        auto rd = host::Current().Data().Branches();
        rd->Open();
        // Every branch is counted in the progress, including those on the negative list; position
        // is the 1-based place in the table and names the operation of a refused record.
        for (bool ok = rd->First(); ok && !Abort(); ok = rd->Next()) {
          ++position;
          ++FFileSetCount;
          ++FSetCount;
          DoProgress();
          const host::Branch& b = rd->Current();
          if (!Filial_Check(b.branch_no)) continue;
          const host::Address& a = b.address;
          std::string ort = a.postcode;
          // Example: postcode "12345" and a city give "12345 " plus the city; the blank goes in
          // only when both parts are present.
          if (!ort.empty() && !a.city.empty()) ort += ' ';
          ort += a.city;
          // A refused record is logged with the branch's position; the next one follows.
          gut = Guarded(
                    Op("ExportFilialen." + platform::FormatInt(position)),
                    [&] {
                      // The branch number is padded to four digits; FilialNr is strict with width
                      // 4, so a number above 9999 is refused.
                      WriteRecord({"#IFIL#", Nummer4(b.branch_no), b.name, ort, a.street,
                                   a.house_no, a.phone, a.email, b.group_name});
                      return true;
                    },
                    false) &&
                gut;
        }
        WriterDeactivate();
        return gut;
      },
      false);
}

void TORB_Mobile_App_DataGen::FilialFilterAdd_Lst() {
  FFilialFilter.clear();
  // A set for the per-line lookup in Umsaetze.
  for (int n : FOptionen.Filial_NegativListe) FFilialFilter.insert(n);
}

double TORB_Mobile_App_DataGen::Waehrung_Umrechnen(std::string_view waehrung,
                                                   const std::string& datum, double wert) {
  const std::string_view code = platform::Trim(waehrung);
  // Empty code or the home currency: the value stays as it is.
  if (code.empty() || code == FHeimWaehrung) return wert;
  const auto key = std::make_pair(std::string(code), datum);
  auto it = FKurse.find(key);
  if (it == FKurse.end()) {
    // Missing rates are cached too, so each currency and date is asked for once per run
    // (Verarbeiten clears the cache).
    it = FKurse.emplace(key, host::Current().Data().CurrencyRateAt(code, datum)).first;
  }
  if (!it->second) {
    // Once per currency and day; the value goes in unconverted.
    if (FFehlendeKurse.insert(key).second) {
      Fehler("Waehrung_Umrechnen", "Kein Kurs für " + host::Quoted(code) + " am " + datum +
                                       "; der Wert bleibt unumgerechnet");
    }
    return wert;
  }
  return wert * *it->second;
}

void TORB_Mobile_App_DataGen::WriteExportStruct(const TORB_AppGen_Export_Struct& s,
                                                const std::string& datum) {
  std::string tag = datum;
  // The dashes go, so a yyyy-mm-dd journal date becomes eight digits, the width of UmsatzDatum.
  tag.erase(std::remove(tag.begin(), tag.end(), '-'), tag.end());
  for (size_t r = 0; r < s.size() && r < FFilialen.size(); ++r) {
    for (int h = 0; h < 24; ++h) {
      const TORB_AppGen_Bucket& b = s[r][static_cast<size_t>(h)];
      // A bucket with no quantity and a value under 50 ten-thousandths is left out.
      if (b.Menge == 0 && b.Wert < 50) continue;
      // Example: Wert 123450 ten-thousandths becomes 1234 hundredths, right-aligned in 10
      // characters; hour 9 gives the time "092300".
      WriteRecord({"#IUMS#", Nummer4(FFilialen[r].nr), tag, platform::FormatInt(h, 2) + "2300",
                   Rechts(Hundertstel(b.Wert), 10), Rechts(b.Menge, 6)});
    }
  }
}

bool TORB_Mobile_App_DataGen::Umsaetze(const char* operation, std::chrono::sys_days von,
                                       std::chrono::sys_days bis) {
  const int n = FOptionen.Anzahl_Apps;
  WriterFields(
      {"Kennung", "UmsatzFiliale", "UmsatzDatum", "UmsatzUhrzeit", "UmsatzWert", "UmsatzMenge"});
  // One structure per app, each with a row per loaded branch and a bucket per hour.
  std::vector<TORB_AppGen_Export_Struct> strukturen(static_cast<size_t>(n));
  for (auto& s : strukturen) ExportStruct_Init(s, FFilialen.size());
  // Whether app k shows the branch at row r: decided once per branch, not per line.
  std::vector<std::vector<char>> zeigt(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) {
    auto& z = zeigt[static_cast<size_t>(k - 1)];
    for (const Filiale& f : FFilialen) z.push_back(MandLizNr_ausgewaehlt(f.mandant, k) ? 1 : 0);
  }
  // For every app in turn: activate its file, write the day, flush, and reset the buckets.
  auto schreibeTag = [&](const std::string& datum) {
    for (int k = 1; k <= n; ++k) {
      auto& s = strukturen[static_cast<size_t>(k - 1)];
      WriterActivate(k);
      WriteExportStruct(s, datum);
      WriterDeactivate();
      ExportStruct_Init(s, FFilialen.size());
    }
  };

  FilialFilterAdd_Lst();
  auto rd = host::Current().Data().SalesJournal();
  rd->Open();
  // Dates are bounded as yyyy-mm-dd text; rows are taken to come grouped by date, as a change of
  // date flushes the previous day.
  rd->SetRange({DatumText(von, "yyyy-mm-dd")}, {DatumText(bis, "yyyy-mm-dd")});
  std::string letzter;
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    ++FFileSetCount;
    ++FSetCount;
    if (FSetCount % 100 == 0) DoProgress();
    // An abort returns before the current day is written; Verarbeiten then discards every file.
    if (Abort()) return false;
    const host::SalesLine& l = rd->Current();
    // Lines of excluded branches are skipped before the date is tracked, so they never start a new
    // day.
    if (FFilialFilter.count(l.branch_no) != 0) continue;
    if (!letzter.empty() && l.date != letzter) schreibeTag(letzter);
    letzter = l.date;
    const auto fi = FFilialIndex.find(l.branch_no);
    if (fi == FFilialIndex.end()) {
      // A branch missing from the table is warned of once per run.
      if (FFehlendeFilialen.insert(l.branch_no).second) {
        host::Current().Errors().Add(
            host::LogLevel::Warning, Op(operation), "",
            "Filiale " + platform::FormatInt(l.branch_no) +
                " steht nicht in der Filialtabelle; ihre Umsätze werden übergangen");
      }
      continue;
    }
    const std::optional<int> stunde =
        l.time.size() >= 2 ? GanzeZahl(std::string_view(l.time).substr(0, 2)) : std::nullopt;
    // The hour is read from the first two characters: "0930" gives 9; a shorter time or an hour
    // outside 0 to 23 throws and ends the whole section.
    if (!stunde || *stunde < 0 || *stunde > 23)
      throw std::runtime_error("Ungültige Uhrzeit im Kassenjournal: " + host::Quoted(l.time));
    bool berechnet = false;
    int64_t wert = 0;
    for (int k = 1; k <= n; ++k) {
      if (!zeigt[static_cast<size_t>(k - 1)][fi->second]) continue;
      // The converted value is reckoned at most once per line and only when some app shows the
      // branch; each such app then adds it to its own bucket.
      if (!berechnet) {
        wert = Zehntausendstel(Waehrung_Umrechnen(l.currency_code, l.date, l.sales_value));
        berechnet = true;
      }
      TORB_AppGen_Bucket& b =
          strukturen[static_cast<size_t>(k - 1)][fi->second][static_cast<size_t>(*stunde)];
      b.Wert += wert;
      b.Menge += l.quantity;
    }
  }
  if (!letzter.empty()) schreibeTag(letzter);
  return true;
}

bool TORB_Mobile_App_DataGen::ExportUmsaetze() {
  return Guarded(
      Op("ExportUmsaetze"),
      [&] {
        Trace("ExportUmsaetze", "Start");
        FCurFileCount = 2;
        FFileSetCount = 0;
        SetCurrentFile("Umsatzdaten");
        DoProgress();
        const auto heute = std::chrono::sys_days{platform::LocalDate(platform::Now())};
        // From today less the interval through today; an interval of zero reads only today.
        return Umsaetze("ExportUmsaetze", heute - std::chrono::days{FOptionen.ExportIntervall},
                        heute);
      },
      false);
}

bool TORB_Mobile_App_DataGen::ExportVergleichsDaten() {
  // When the option is off the section is skipped and counts as success.
  if (!FOptionen.ExportVergleichdaten) return true;
  return Guarded(
      Op("ExportVergleichsDaten"),
      [&] {
        Trace("ExportVergleichsDaten", "Start");
        FCurFileCount = 3;
        FFileSetCount = 0;
        SetCurrentFile("Umsatzvergleichsdaten");
        DoProgress();
        const auto heute = std::chrono::sys_days{platform::LocalDate(platform::Now())};
        // Both ends go through host::ComparisonDate; the records land in the same open files after
        // those of ExportUmsaetze, with the same layout.
        return Umsaetze("ExportVergleichsDaten",
                        host::ComparisonDate(heute - std::chrono::days{FOptionen.ExportIntervall}),
                        host::ComparisonDate(heute));
      },
      false);
}

// ---- the run ----

void TORB_Mobile_App_DataGen::Verarbeiten() {
  Guarded(Op("Verarbeiten"), [&] {
    const int n = FOptionen.Anzahl_Apps;
    // The per-run error flag and the caches of missing branches, missing rates and rates start
    // empty.
    FAbschnittFehler = false;
    FFehlendeFilialen.clear();
    FFehlendeKurse.clear();
    FKurse.clear();
    FHeimWaehrung = host::Current().Context().Data().home_currency_code;
    // The interval is checked again here, since a run may follow settings that never passed the
    // rule.
    if (FOptionen.ExportIntervall < 0 || FOptionen.ExportIntervall > kMaxIntervall) {
      throw std::runtime_error("Das Exportintervall muss zwischen 0 und " +
                               platform::FormatInt(kMaxIntervall) + " Tagen liegen.");
    }
    // With no apps nothing is exported, but the pictures below are still taken in.
    if (n == 0) {
      host::Current().Errors().Add(host::LogLevel::Warning, Op("Verarbeiten"), "",
                                   "Die Suite hat keine Apps: keine Datei, kein Upload");
    } else {
      FilialenLaden();
      FWriters.clear();
      for (int k = 1; k <= n; ++k) FWriters.push_back(std::make_unique<platform::RecordWriter>());
      bool gut = true;
      // A section runs before "&& gut", so it is tried even after an earlier one failed; an abort
      // stops between apps.
      for (int k = 1; k <= n && !Abort(); ++k) {
        FSetCount = 0;
        FFileCount = 3;
        gut = ExportPasswort(k) && gut;
        gut = ExportDatum(k) && gut;
        gut = ExportFilialen(k) && gut;
      }
      if (!Abort()) gut = ExportUmsaetze() && gut;
      if (!Abort()) gut = ExportVergleichsDaten() && gut;
      gut = gut && !FAbschnittFehler && !Abort();
      // Every file goes in place, or none: a failed section leaves the apps their last data.
      for (int k = 1; k <= n; ++k) {
        platform::RecordWriter& w = *FWriters[static_cast<size_t>(k - 1)];
        if (!gut) {
          // Once gut is false every remaining writer is discarded; files already closed are
          // deleted by FilesClear below.
          w.Discard();
        } else if (w.IsOpen() && !w.Close()) {
          Fehler("Verarbeiten", DataFile(k).string() + ": " + w.LastError());
          gut = false;
        }
      }
      FWriters.clear();
      if (!gut) {
        if (!Abort()) {
          Fehler("Verarbeiten", "Die App-Dateien sind unvollständig; es wird nichts hochgeladen");
        }
        FilesClear();
      } else {
        // The upload runs only when every file was written and closed.
        UploadData();
      }
    }
    // Unless aborted, the pictures are taken in whether or not the export succeeded.
    if (Abort()) return;
    DownloadPics();
    Bilder_mitArtNr_verarbeiten();
    Bilder_ohneArtNr_verarbeiten();
  });
}

void TORB_Mobile_App_DataGen::UploadData() {
  Guarded(Op("UploadData"), [&] {
    const int n = FOptionen.Anzahl_Apps;
    host::Files& files = host::Current().FileSys();
    for (int k = 1; k <= n; ++k) {
      // Every app's file must exist before any is sent, so the apps never get a partial set.
      if (!files.Exists(DataFile(k))) {
        Fehler("UploadData",
               "Die Datei " + DataFile(k).string() + " fehlt; es wird nichts hochgeladen");
        return;
      }
    }
    SetCurrentFile("FTPUpload Daten");
    DoProgress();
    std::optional<host::Connection> c =
        host::Current().Connections().Find(FOptionen.FTP_Verbindung, kProgramm);
    if (!c) {
      Fehler("UploadData",
             "Die FTP-Verbindung " + host::Quoted(FOptionen.FTP_Verbindung) + " ist nicht bekannt");
      return;
    }
    // The apps' folders lie in the login folder.
    c->remote_dir.clear();
    std::unique_ptr<host::TransferClient> ftp = host::Current().NewTransferClient(*c);
    ftp->SetProgress([this](int64_t, int64_t) {
      DoProgress();
      return !Abort();
    });
    ftp->SetLog([](std::string_view line) {
      host::Current().Errors().Add(host::LogLevel::Info, Op("UploadData"), "", line);
    });
    const bool verbunden = ftp->Connect();
    Trace("UploadData", "(connect) " + c->name + (verbunden ? "" : ": " + ftp->LastError()));
    if (!verbunden) {
      Fehler("UploadData", ftp->LastError());
      if (ftp->Connected()) ftp->Disconnect();
      return;
    }
    // The login folder; each app's folder is entered from here and left back to here.
    const std::string basis = ftp->CurrentDir();
    std::set<std::string> ordner;
    std::vector<host::RemoteEntry> eintraege;
    // If the listing fails the set stays empty and every folder goes to MakeDir.
    if (ftp->List(eintraege)) {
      for (const host::RemoteEntry& e : eintraege) {
        if (e.is_dir) ordner.insert(e.name);
      }
    }
    auto anlegen = [&](const std::string& name) {
      if (ordner.count(name) != 0) return true;
      if (!ftp->MakeDir(name)) {
        Fehler("UploadData", name + ": " + ftp->LastError());
        return false;
      }
      ordner.insert(name);
      return true;
    };
    // The folder DownloadPics reads from; its result does not stop the upload.
    anlegen("APP_Bilder");
    for (int k = 1; k <= n && !Abort(); ++k) {
      const std::string name = "APP_" + platform::FormatInt(k);
      if (!anlegen(name)) continue;
      if (!ftp->ChangeDir(name)) {
        Fehler("UploadData", name + ": " + ftp->LastError());
        continue;
      }
      // The local file keeps its app number in its name; on the server each app's folder holds it
      // as "IOSDATA.EXP".
      const bool ok = ftp->Upload(DataFile(k), "IOSDATA.EXP");
      Trace("UploadData",
            "(upload) " + name + "/IOSDATA.EXP" + (ok ? "" : ": " + ftp->LastError()));
      if (ok) {
        ++FFileSetCount;
        ++FSetCount;
        DoProgress();
      } else {
        Fehler("UploadData", name + "/IOSDATA.EXP: " + ftp->LastError());
      }
      // Without the way back the next folder name would resolve inside this app's folder, so a
      // failure ends the loop.
      if (!ftp->ChangeDir(basis)) {
        Fehler("UploadData", basis + ": " + ftp->LastError());
        break;
      }
    }
    // The connection is closed whenever it is still open, whatever the uploads did.
    if (ftp->Connected()) {
      ftp->Disconnect();
      Trace("UploadData", "(disconnect) " + c->name);
    }
  });
}

}  // namespace vela::generators
