#include "tools/DemoSuite.h"

#include "tools/DemoPictures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vela::tools {

namespace {

using host::sqlite::Database;
using host::sqlite::Statement;

// splitmix64: small, fast and the same on every platform (std distributions are not).
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  int64_t Range(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
  bool Chance(int percent) { return Range(1, 100) <= percent; }
  template <class T, size_t N>
  const T& Pick(const std::array<T, N>& a) {
    return a[static_cast<size_t>(Range(0, N - 1))];
  }

 private:
  uint64_t s_;
};

struct Town {
  const char* postcode;
  const char* city;
};
constexpr std::array<Town, 24> kTowns = {{
    {"20095", "Hamburg"},   {"10115", "Berlin"},    {"80331", "München"},    {"50667", "Köln"},
    {"60311", "Frankfurt"}, {"70173", "Stuttgart"}, {"40213", "Düsseldorf"}, {"44135", "Dortmund"},
    {"45127", "Essen"},     {"28195", "Bremen"},    {"04109", "Leipzig"},    {"30159", "Hannover"},
    {"90402", "Nürnberg"},  {"01067", "Dresden"},   {"47051", "Duisburg"},   {"44787", "Bochum"},
    {"42103", "Wuppertal"}, {"33602", "Bielefeld"}, {"53111", "Bonn"},       {"48143", "Münster"},
    {"76133", "Karlsruhe"}, {"68159", "Mannheim"},  {"86150", "Augsburg"},   {"65183", "Wiesbaden"},
}};
constexpr std::array<const char*, 16> kStreets = {
    "Hauptstraße",    "Bahnhofstraße", "Marktplatz",  "Kirchstraße",
    "Schillerstraße", "Goethestraße",  "Lindenallee", "Am Rathaus",
    "Königstraße",    "Poststraße",    "Mühlenweg",   "Friedrichstraße",
    "Breite Straße",  "Lange Straße",  "Neumarkt",    "Wallstraße"};
constexpr std::array<const char*, 16> kSurnames = {
    "Müller", "Schmidt",  "Schneider", "Fischer", "Weber", "Meyer", "Wagner",   "Becker",
    "Schulz", "Hoffmann", "Koch",      "Richter", "Klein", "Wolf",  "Schröder", "Neumann"};
constexpr std::array<const char*, 16> kFirstNames = {
    "Anna",  "Lena",  "Marie", "Sophie", "Laura", "Julia", "Sarah",  "Katrin",
    "Lukas", "Jonas", "Felix", "Paul",   "Tim",   "Jan",   "Moritz", "Stefan"};
constexpr std::array<const char*, 24> kSupplierNames = {
    "Schuhfabrik Lindner",   "Berger Schuhmanufaktur", "Nordwind Schuhe",
    "Alpenpfad Footwear",    "Hansen & Söhne Schuhe",  "Rheinschritt GmbH",
    "Kleinert Kinderschuhe", "Sohle & Leder KG",       "Weidmann Comfort",
    "Fuchs Sportschuhe",     "Brenner Stiefel",        "Hofmann Ledermoden",
    "Elbufer Sneaker",       "Talweg Wanderschuhe",    "Sonnleitner Sandalen",
    "Keller Hausschuhe",     "Auenland Naturschuh",    "Maier Abendschuhe",
    "Stadtläufer GmbH",      "Birkengrund Schuhe",     "Ostwind Boots",
    "Pflegewerk Schumann",   "Lorenz Orthopädie",      "Seidel Schuhmode"};
constexpr std::array<const char*, 10> kColours = {"schwarz", "braun", "cognac", "weiß", "blau",
                                                  "grau",    "rot",   "beige",  "grün", "taupe"};
constexpr std::array<const char*, 8> kMaterials = {"Glattleder",   "Veloursleder", "Nubuk",
                                                   "Lackleder",    "Textil",       "Synthetik",
                                                   "Leder/Textil", "Kunstleder"};

struct Group {
  const char* number;
  const char* text;
  const char* size_run;  // size run of its articles
  int min_price, max_price;
};
constexpr std::array<Group, 16> kGroups = {{
    {"110100", "Damen Pumps", "101", 59, 149},
    {"110200", "Damen Sneaker", "101", 49, 129},
    {"110300", "Damen Stiefel", "101", 89, 249},
    {"110400", "Damen Sandalen", "101", 39, 99},
    {"110500", "Damen Ballerinas", "101", 39, 89},
    {"120100", "Herren Schnürschuhe", "201", 79, 199},
    {"120200", "Herren Sneaker", "201", 59, 149},
    {"120300", "Herren Stiefel", "201", 99, 259},
    {"120400", "Herren Sandalen", "201", 39, 109},
    {"130100", "Kinder Halbschuhe", "301", 29, 69},
    {"130200", "Kinder Stiefel", "301", 39, 89},
    {"130300", "Kinder Sandalen", "301", 24, 59},
    {"140100", "Sport Laufschuhe", "401", 69, 179},
    {"150100", "Hausschuhe", "401", 19, 49},
    {"520100", "Schuhpflege", "000", 3, 19},
    {"520200", "Einlegesohlen", "000", 5, 29},
}};

struct Run {
  const char* id;
  const char* text;
  int first_size, last_size;
};
constexpr std::array<Run, 5> kRuns = {{
    {"000", "ohne Größen", 0, 0},
    {"101", "Damen 35-42", 35, 42},
    {"201", "Herren 39-47", 39, 47},
    {"301", "Kinder 24-35", 24, 35},
    {"401", "Unisex 36-46", 36, 46},
}};

const Run& RunById(const std::string& id) {
  for (const auto& r : kRuns)
    if (id == r.id) return r;
  return kRuns[0];
}

// Amount with two decimals, e.g. 89.95 from 89 and the usual ".95" ending.
double Price(int64_t euros) {
  return static_cast<double>(euros) + 0.95;
}

constexpr const char* kDataFamilies[] = {"program_context",
                                         "clients",
                                         "addresses",
                                         "branches",
                                         "staff",
                                         "business_partners",
                                         "goods_group_systems",
                                         "goods_groups",
                                         "size_runs",
                                         "size_run_positions",
                                         "articles",
                                         "article_features",
                                         "barcodes",
                                         "stock",
                                         "prices",
                                         "goods_group_prices",
                                         "system_parameters",
                                         "vat_rates",
                                         "article_formats",
                                         "labels",
                                         "shipments",
                                         "shipment_lines",
                                         "article_pictures"};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::string CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(y), m, d);
  return buf;
}

int64_t ParseDay(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (std::sscanf(text.c_str(), "%d-%u-%u", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
    throw std::invalid_argument("not a date YYYY-MM-DD: " + text);
  return DaysFromCivil(y, m, d);
}

int64_t Today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DaysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                       static_cast<unsigned>(tm.tm_mday));
}

// A handful of distinct pictures, portrait and landscape, that the demo's articles share.
std::vector<std::filesystem::path> WritePictures(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> out;
  const int sizes[][2] = {{640, 480}, {480, 640}, {800, 600}, {600, 800}, {400, 400}, {1024, 512}};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    auto path = folder / ("demo" + std::to_string(i + 1) + ".jpg");
    if (!std::filesystem::exists(path)) {
      std::string bytes = MakeDemoPicture(sizes[i][0], sizes[i][1], static_cast<int>(i));
      std::ofstream f(path, std::ios::binary);
      f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!f.flush()) throw std::runtime_error("cannot write " + path.string());
    }
    out.push_back(path);
  }
  return out;
}

}  // namespace

namespace {

// Article formats, price-number labels, open shipments around the day and article pictures.
void BuildDemoExtras(Database& db, const DemoOptions& opt, Rng& rng, int64_t total, DemoCounts& n) {
  host::sqlite::Transaction tx(db);
  db.Exec(
      "INSERT INTO article_formats (key, text) VALUES ('STANDARD','Standardartikel'),"
      "('SAISON','Saisonartikel'),('NOS','Dauersortiment'),('AKTION','Aktionsware')");
  db.Exec(
      "INSERT OR IGNORE INTO label_kinds (kind, name, format, is_foreign) VALUES "
      "(1,'Preisnummer','PRNR',0),(3,'Fremd-Barcode','FRET',1),(4,'Eigene Etiketten','EIGEN',0)");
  Statement label = db.Prepare(
      "INSERT INTO labels (article_id, size_position, label_kind, number, text, count) "
      "VALUES (?,0,1,?,?,?)");
  Statement ship =
      db.Prepare("INSERT INTO shipments (shipment_no, date, partner_no) VALUES (?,?,?)");
  Statement line = db.Prepare(
      "INSERT INTO shipment_lines (shipment_no, line_a, line_b, size_position, article_id, count, "
      "state) VALUES (?,?,?,?,?,?,?)");
  Statement pic = db.Prepare(
      "INSERT INTO article_pictures (id, article_id, seq, file_name, source, image_file) "
      "VALUES (?,?,1,?,'Demo',?)");
  // Every tenth article has a price-number label.
  for (int64_t i = 0; i < total; i += 10) {
    const int64_t id = 100000 + i;
    char number[32];
    std::snprintf(number, sizeof number, "P%011lld", static_cast<long long>(i + 1));
    label.Bind(1, id).Bind(2, number).Bind(3, "Preisetikett").Bind(4, rng.Range(1, 5)).Run();
    n.labels++;
  }
  // About one open shipment per 500 articles around the day the suite is built for.
  const int64_t today = opt.today.empty() ? Today() : ParseDay(opt.today);
  const int64_t shipments = std::max<int64_t>(3, total / 500);
  for (int64_t s = 0; s < shipments; ++s) {
    char no[32];
    std::snprintf(no, sizeof no, "SE%08lld", static_cast<long long>(s + 1));
    // The first two lie just outside the period, the others inside it.
    int64_t offset = s == 0 ? -65 : s == 1 ? 35 : rng.Range(-60, 30);
    ship.Bind(1, no).Bind(2, CivilFromDays(today + offset)).Bind(3, 70001).Run();
    int lines = static_cast<int>(rng.Range(1, 4));
    for (int l = 1; l <= lines; ++l) {
      int64_t article = 100000 + rng.Range(0, total - 1);
      int first = static_cast<int>(rng.Range(1, 3));
      for (int p = first; p < first + 3; ++p) {
        line.Bind(1, no).Bind(2, l).Bind(3, 1).Bind(4, p).Bind(5, article);
        line.Bind(6, rng.Range(1, 12)).Bind(7, rng.Chance(10) ? 3 : 1).Run();
        n.shipment_lines++;
      }
    }
  }
  if (!opt.picture_folder.empty()) {
    auto files = WritePictures(opt.picture_folder);
    // Pictures for the first articles only: enough to show the pictures section.
    const int64_t with_picture = std::min<int64_t>(total, 1000);
    for (int64_t i = 0; i < with_picture; ++i) {
      const auto& f =
          files[static_cast<size_t>(rng.Range(0, static_cast<int64_t>(files.size()) - 1))];
      pic.Bind(1, i + 1)
          .Bind(2, 100000 + i)
          .Bind(3, f.filename().string())
          .Bind(4, f.string())
          .Run();
      n.pictures++;
    }
  }
  tx.Commit();
}

}  // namespace

std::string WithCheckDigit(const std::string& digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    int d = digits[digits.size() - 1 - i] - '0';
    sum += d * (i % 2 == 0 ? 3 : 1);
  }
  return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

DemoCounts BuildDemoSuite(Database& db, const DemoOptions& opt) {
  if (opt.articles < 1 || opt.articles > 9999999)
    throw std::invalid_argument("the scale must be from 1 to 9999999 articles");
  Rng rng(opt.seed);
  DemoCounts n;
  const int64_t total = opt.articles;
  const int branches = static_cast<int>(std::clamp<int64_t>(total / 4000 + 3, 3, 60));
  const int suppliers = static_cast<int>(std::clamp<int64_t>(total / 500 + 6, 6, 24));

  {
    host::sqlite::Transaction tx(db);
    for (const char* f : kDataFamilies) db.Exec(std::string("DELETE FROM ") + f);

    db.Exec(
        "INSERT INTO program_context (context_text, program_title, client_no, client_code, "
        "customer_name, customer_id, currency_code, default_currency_code, home_currency_code, "
        "default_tax_country, terminal_id, session_suffix, booking_stamp, app_count, "
        "picture_extension) VALUES ('VELA','Schuhhaus Demo GmbH',1,'01','Schuhhaus Demo GmbH',"
        "'K0815','','EUR','EUR','DE','WS01','WS01','ADMIN',1,'.jpg')");
    db.Exec("INSERT INTO clients VALUES (1, 90001, '01', 'Schuhhaus Demo GmbH')");
    db.Exec(
        "INSERT INTO system_parameters VALUES ('MDEPREIA','bool','1'),('MDEFILA','bool','1'),"
        "('MDESENDL','bool','0'),('MDEBEPRV','bool','0'),('VKNNRLEN','int','4')");
    db.Exec("INSERT INTO vat_rates VALUES ('DE',1,'2007-01-01',19.0),('DE',2,'2007-01-01',7.0)");
    db.Exec(
        "INSERT INTO goods_group_systems (key, name, pattern, is_default) VALUES "
        "('EIGEN','Eigenes Warengruppensystem','112233',1)");

    Statement addr = db.Prepare(
        "INSERT INTO addresses (id, name_1, name_2, street, house_no, postcode, city, "
        "country_code, phone, email) VALUES (?,?,?,?,?,?,?,?,?,?)");
    Statement branch = db.Prepare(
        "INSERT INTO branches (branch_no, name, client_no, address_id, gln, tax_country, "
        "group_name) VALUES (?,?,1,?,?,'DE',?)");
    Statement staff = db.Prepare(
        "INSERT INTO staff (partner_no, client_no, staff_no, surname, first_name) "
        "VALUES (?,1,?,?,?)");
    int64_t staff_no = 0;
    for (int b = 1; b <= branches; ++b) {
      const Town& town = kTowns[static_cast<size_t>(b - 1) % kTowns.size()];
      std::string name = "Filiale " + std::string(town.city) +
                         (b > static_cast<int>(kTowns.size())
                              ? " " + std::to_string((b - 1) / static_cast<int>(kTowns.size()) + 1)
                              : std::string());
      char gln[32];
      std::snprintf(gln, sizeof gln, "439999%06d", b);
      addr.Bind(1, b).Bind(2, "Schuhhaus Demo").Bind(3, name).Bind(4, rng.Pick(kStreets));
      addr.Bind(5, std::to_string(rng.Range(1, 120))).Bind(6, town.postcode).Bind(7, town.city);
      addr.Bind(8, "DE").Bind(9, "+49 " + std::to_string(rng.Range(200, 999)) + " " +
                                     std::to_string(rng.Range(100000, 999999)));
      addr.Bind(10, "filiale" + std::to_string(b) + "@example.invalid");
      addr.Run();
      branch.Bind(1, b).Bind(2, name).Bind(3, b).Bind(4, WithCheckDigit(gln));
      branch.Bind(5, b % 3 == 0 ? "Einkaufszentrum" : "Innenstadt");
      branch.Run();
      ++n.branches;
      int members = static_cast<int>(rng.Range(2, 5));
      for (int m = 0; m < members; ++m) {
        ++staff_no;
        staff.Bind(1, 80000 + staff_no).Bind(2, staff_no).Bind(3, rng.Pick(kSurnames));
        staff.Bind(4, rng.Pick(kFirstNames));
        staff.Run();
        ++n.staff;
      }
    }

    Statement partner = db.Prepare(
        "INSERT INTO business_partners (partner_no, client_no, short_no, name, address_id, iln, "
        "roles) VALUES (?,1,?,?,?,?,'supplier')");
    for (int s = 0; s < suppliers; ++s) {
      int64_t address_id = 1000 + s;
      addr.Bind(1, address_id).Bind(2, kSupplierNames[static_cast<size_t>(s)]).BindNull(3);
      addr.Bind(4, rng.Pick(kStreets)).Bind(5, std::to_string(rng.Range(1, 80)));
      const Town& town = kTowns[static_cast<size_t>(rng.Range(0, kTowns.size() - 1))];
      addr.Bind(6, town.postcode).Bind(7, town.city).Bind(8, "DE").BindNull(9).BindNull(10);
      addr.Run();
      char iln[32];
      std::snprintf(iln, sizeof iln, "400100%06d", s + 1);
      partner.Bind(1, 70001 + s).Bind(2, 101 + s).Bind(3, kSupplierNames[static_cast<size_t>(s)]);
      partner.Bind(4, address_id).Bind(5, WithCheckDigit(iln));
      partner.Run();
      ++n.suppliers;
    }

    Statement group =
        db.Prepare("INSERT INTO goods_groups (system_key, number, text) VALUES ('EIGEN',?,?)");
    for (const auto& g : kGroups) group.Bind(1, g.number).Bind(2, g.text).Run();

    Statement run = db.Prepare("INSERT INTO size_runs (id, text) VALUES (?,?)");
    Statement pos = db.Prepare(
        "INSERT INTO size_run_positions (size_run_id, position, size_number, short_label, "
        "long_label) VALUES (?,?,?,?,?)");
    for (const auto& r : kRuns) {
      run.Bind(1, r.id).Bind(2, r.text).Run();
      if (r.first_size == 0) {
        pos.Bind(1, r.id).Bind(2, 1).Bind(3, 0).Bind(4, "XXX").Bind(5, "XXX").Run();
        continue;
      }
      for (int size = r.first_size; size <= r.last_size; ++size) {
        std::string label = std::to_string(size);
        pos.Bind(1, r.id).Bind(2, size - r.first_size + 1).Bind(3, size).Bind(4, label);
        pos.Bind(5, label).Run();
      }
    }
    tx.Commit();
  }

  Statement art = db.Prepare(
      "INSERT INTO articles (id, client_no, article_number, type_code, description, short_text, "
      "goods_group_no, size_run_id, supplier_partner_no, supplier_article_no, order_no, "
      "vat_code, season_no) VALUES (?,1,?,?,?,?,?,?,?,?,?,1,?)");
  Statement feat = db.Prepare(
      "INSERT INTO article_features (article_id, slot, feature_id, value) VALUES (?,?,?,?)");
  Statement bar = db.Prepare(
      "INSERT INTO barcodes (article_id, size_position, seq, kind, code) VALUES (?,?,1,'EAN',?)");
  Statement stock = db.Prepare(
      "INSERT INTO stock (article_id, branch_no, size_position, stock_kind, quantity, "
      "purchase_value) VALUES (?,?,?,1,?,?)");
  Statement price = db.Prepare(
      "INSERT INTO prices (article_id, branch_no, price_kind, first_position, last_position, "
      "amount, currency_code) VALUES (?,?,?,?,?,?,'EUR')");
  Statement ggp = db.Prepare(
      "INSERT INTO goods_group_prices (id, goods_group_no, article_id, retail_price, text) "
      "VALUES (?,?,?,?,?)");

  constexpr int64_t kBatch = 20000;
  std::vector<int64_t> first_of_group(kGroups.size(), 0);
  for (int64_t done = 0; done < total;) {
    host::sqlite::Transaction tx(db);
    int64_t end = std::min(total, done + kBatch);
    for (int64_t i = done; i < end; ++i) {
      const int64_t id = 100000 + i;
      const size_t gi = static_cast<size_t>(rng.Range(0, kGroups.size() - 1));
      const Group& g = kGroups[gi];
      const Run& r = RunById(g.size_run);
      if (first_of_group[gi] == 0) first_of_group[gi] = id;
      const int positions = r.first_size == 0 ? 1 : r.last_size - r.first_size + 1;
      const int64_t supplier = 70001 + rng.Range(0, suppliers - 1);
      // Mostly normal articles; some of the types that terminal exports leave out.
      static constexpr std::array<const char*, 10> kTypes = {"1", "1", "1", "1", "1",
                                                             "1", "5", "6", "9", "3"};
      const char* type = rng.Pick(kTypes);
      std::string colour = rng.Pick(kColours), material = rng.Pick(kMaterials);
      std::string text = std::string(g.text) + " " + material + " " + colour;
      char number[32];
      std::snprintf(number, sizeof number, "1%08lld", static_cast<long long>(i + 1));
      art.Bind(1, id).Bind(2, number).Bind(3, type).Bind(4, text);
      art.Bind(5, text.substr(0, std::min<size_t>(text.size(), 20))).Bind(6, g.number);
      art.Bind(7, r.id).Bind(8, supplier);
      art.Bind(9,
               "L" + std::to_string(supplier % 100) + "-" + std::to_string(rng.Range(1000, 9999)));
      art.Bind(10, "B-" + std::to_string(rng.Range(10000, 99999)));
      art.Bind(11, static_cast<int64_t>(rng.Range(1, 8)));
      art.Run();
      feat.Bind(1, id).Bind(2, 1).Bind(3, "FARBE").Bind(4, colour).Run();
      feat.Bind(1, id).Bind(2, 2).Bind(3, "MATERIAL").Bind(4, material).Run();
      n.articles++;

      // EAN-13 per size: German prefix 40, then a running number unique per article and size.
      for (int p = 1; p <= positions; ++p) {
        char digits[48];
        std::snprintf(digits, sizeof digits, "40%07lld%03d", static_cast<long long>(i + 1), p);
        bar.Bind(1, id).Bind(2, p).Bind(3, WithCheckDigit(digits)).Run();
        n.barcodes++;
      }

      // Stock in a few branches on some sizes; about a fifth of the articles have none.
      if (!rng.Chance(20)) {
        int in_branches = static_cast<int>(rng.Range(1, std::min(3, branches)));
        int start = static_cast<int>(rng.Range(1, branches));
        for (int k = 0; k < in_branches; ++k) {
          int b = (start + k - 1) % branches + 1;
          for (int p = 1; p <= positions; ++p) {
            if (positions > 1 && !rng.Chance(40)) continue;
            int64_t qty = rng.Range(1, 6);
            stock.Bind(1, id).Bind(2, b).Bind(3, p).Bind(4, qty);
            stock.Bind(5, static_cast<double>(qty * rng.Range(15, 90))).Run();
            n.stock++;
          }
        }
      }

      // Company-wide retail price, larger sizes sometimes dearer, and the calculated price.
      int64_t euros = rng.Range(g.min_price, g.max_price);
      if (positions > 4 && rng.Chance(30)) {
        int split = positions - 2;
        price.Bind(1, id).Bind(2, 0).Bind(3, "retail").Bind(4, 1).Bind(5, split);
        price.Bind(6, Price(euros)).Run();
        price.Bind(1, id).Bind(2, 0).Bind(3, "retail").Bind(4, split + 1).Bind(5, positions);
        price.Bind(6, Price(euros + 5)).Run();
        n.prices += 2;
      } else {
        price.Bind(1, id).Bind(2, 0).Bind(3, "retail").Bind(4, 1).Bind(5, positions);
        price.Bind(6, Price(euros)).Run();
        n.prices++;
      }
      price.Bind(1, id).Bind(2, 0).Bind(3, "calc").Bind(4, 1).Bind(5, positions);
      price.Bind(6, Price(euros > 10 ? euros - rng.Range(1, euros / 10) : euros)).Run();
      n.prices++;
      if (rng.Chance(5)) {  // a branch with a price of its own
        price.Bind(1, id).Bind(2, rng.Range(1, branches)).Bind(3, "retail").Bind(4, 1);
        price.Bind(5, positions).Bind(6, Price(euros > 10 ? euros - 5 : euros)).Run();
        n.prices++;
      }
    }
    tx.Commit();
    done = end;
    if (opt.progress) opt.progress(done, total);
  }

  // One collective article per goods group that has articles.
  {
    host::sqlite::Transaction tx(db);
    int64_t ggp_id = 0;
    for (size_t gi = 0; gi < kGroups.size(); ++gi) {
      if (first_of_group[gi] == 0) continue;
      ++ggp_id;
      ggp.Bind(1, ggp_id).Bind(2, kGroups[gi].number).Bind(3, first_of_group[gi]);
      ggp.Bind(4, Price(kGroups[gi].min_price))
          .Bind(5, std::string(kGroups[gi].text) + " Sammelpreis");
      ggp.Run();
      n.goods_group_prices++;
    }
    tx.Commit();
  }
  BuildDemoExtras(db, opt, rng, total, n);
  return n;
}

}  // namespace vela::tools
