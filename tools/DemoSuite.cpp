/*
 * Builds a reproducible demo suite of a shoe retailer. BuildDemoSuite checks the scale, clears the
 * demo families and writes the master data (clients, branches, staff, suppliers, goods groups,
 * size runs, and articles with barcodes, stock and prices) in batches of 20000 articles. It then
 * calls the Build* helpers in a fixed order; each writes more families through the same
 * SuiteWriter and counts its rows into DemoCounts. All values come from splitmix64 generators
 * derived from opt.seed. BuildDemoExtras continues the master generator, while the other helpers
 * seed their own, so adding or changing one leaves the others' rows as they were. Per-article
 * vectors carry each article's goods group, season and size count from the master loop to the
 * later helpers.
 */
#include "tools/DemoSuite.h"

#include "tools/DemoPictures.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Files.h"
#include "host/SafeFile.h"
#include "platform/Text.h"

namespace vela::tools {

namespace {

using host::FamilyWriter;
using host::FieldValue;
using host::OnExisting;
using host::SuiteWriter;

// splitmix64: small, fast and the same on every platform (std distributions are not).
class Rng {
 public:
  // The whole state is one 64-bit word, so equal seeds give equal sequences.
  explicit Rng(uint64_t seed) : s_(seed) {}
  // Each call adds a fixed increment to the state and scrambles the sum with xor-shifts and
  // multiplications, returning the scrambled value.
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  int64_t Range(int64_t lo, int64_t hi) {
    // Reduces a 64-bit draw modulo the span. Range(1, 6) takes Next() % 6, a value from 0 to 5,
    // and adds 1. Callers keep lo <= hi.
    return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
  // A single draw from 1 to 100: Chance(20) is true about one time in five, Chance(0) is never
  // true and Chance(100) always is.
  bool Chance(int percent) { return Range(1, 100) <= percent; }
  template <class T, size_t N>
  const T& Pick(const std::array<T, N>& a) {
    // One draw, uniform over the array's N elements.
    return a[static_cast<size_t>(Range(0, N - 1))];
  }

 private:
  // The generator's state, advanced on each Next().
  uint64_t s_;
};

// A postcode and a city, used for branch and supplier addresses.
struct Town {
  const char* postcode;
  const char* city;
};
// Branch b takes town (b-1) mod 24. From branch 25 on, the cities repeat with a number appended to
// the branch name.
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
// Indexed by supplier number s. BuildDemoSuite clamps the supplier count to at most 24, so every
// index has a name.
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

// number is a six-digit goods group under the "112233" pattern, size_run names an entry of kRuns,
// and min_price and max_price bound the whole euros drawn for its articles.
struct Group {
  const char* number;
  const char* text;
  const char* size_run;  // size run of its articles
  int min_price, max_price;
};
// The first two digits give a group's top level and the first four its middle level. The planning
// data maps groups starting with '5' to plan group 9.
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

// first_size and last_size are inclusive. A first_size of 0 marks a run without sizes, which gets
// a single position.
struct Run {
  const char* id;
  const char* text;
  int first_size, last_size;
};
// "101" has 35 to 42, eight positions; "301" has 24 to 35, twelve positions. The largest count
// fits the uint8_t vectors that carry positions per article.
constexpr std::array<Run, 5> kRuns = {{
    {"000", "ohne Größen", 0, 0},
    {"101", "Damen 35-42", 35, 42},
    {"201", "Herren 39-47", 39, 47},
    {"301", "Kinder 24-35", 24, 35},
    {"401", "Unisex 36-46", 36, 46},
}};

// The demo's brands (by id from 1) and the categories of the shop's own system.
constexpr std::array<const char*, 8> kBrands = {"Lumo",    "Nordkap", "Vela Walk", "Sandro",
                                                "Ostwind", "Pimpa",   "Terra",     "Juno"};
// The groups of the "SHOP" system. Their keys become the group_no of the articles' shop
// assignments.
constexpr std::array<std::pair<const char*, const char*>, 6> kShopCategories = {{
    {"1010", "Sneaker"},
    {"1020", "Stiefel"},
    {"2010", "Sandalen"},
    {"2020", "Pumps"},
    {"3010", "Kinderschuhe"},
    {"3020", "Sale"},
}};

// A linear search over five runs. An unknown id falls back to kRuns[0], the run with one position
// and no sizes.
const Run& RunById(const std::string& id) {
  for (const auto& r : kRuns)
    if (id == r.id) return r;
  return kRuns[0];
}

// An article's goods group (index into kGroups) and season number.
struct DemoPlanArtikel {
  // Both fit a byte: there are 16 goods groups and seasons are drawn from 1 to 8.
  uint8_t group = 0, season = 0;
};

// Amount with two decimals, e.g. 89.95 from 89 and the usual ".95" ending.
double Price(int64_t euros) {
  // No rounding or range check: Price(0) gives 0.95, and callers such as euros - 10 rely on the
  // caller's own bounds.
  return static_cast<double>(euros) + 0.95;
}

// BuildDemoSuite clears each of these before writing, so a rebuild replaces the demo's rows
// instead of adding to them. label_kinds and code_lists are not in the list; they are written with
// OnExisting::kKeep and kReplace instead.
constexpr const char* kDataFamilies[] = {"program_context",
                                         "main_groups",
                                         "article_groups",
                                         "article_group_members",
                                         "price_history",
                                         "supplier_availability",
                                         "seasons",
                                         "goods_group_assignments",
                                         "stock_movements",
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
                                         "article_pictures",
                                         "sales_journal",
                                         "cancelled_receipts",
                                         "tills",
                                         "working_time_journal",
                                         "bookings",
                                         "article_numbers",
                                         "attributes",
                                         "attribute_values",
                                         "article_attributes",
                                         "variants",
                                         "remarks",
                                         "size_conversions",
                                         "alternative_numbers",
                                         "foreign_numbers",
                                         "article_relations",
                                         "sku_codes",
                                         "asins",
                                         "delivery_schedules",
                                         "goods_group_attributes",
                                         "brands",
                                         "currency_rates",
                                         "catalogues",
                                         "catalogue_articles",
                                         "catalogue_article_sizes",
                                         "catalogue_article_attributes",
                                         "producer_brands",
                                         "logos",
                                         "documents",
                                         "document_links",
                                         "document_positions",
                                         "document_position_sizes",
                                         "document_position_successors",
                                         "document_tracking",
                                         "external_customer_id_kinds",
                                         "external_customer_ids"};

// Days since 1970-01-01 of a date, and back.
int64_t DayNumber(std::chrono::year_month_day date) {
  // A count of days from the epoch: the epoch day gives 0, the next day 1, and earlier days
  // negative numbers.
  return std::chrono::sys_days{date}.time_since_epoch().count();
}

// The inverse of DayNumber, formatted as four-digit year, month and day, so DayNumber of the
// parsed result returns the same number.
std::string CivilFromDays(int64_t day) {
  return platform::FormatDate(
      std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{day}}}, "yyyy-mm-dd");
}

// Turns opt.today into a day number. Text the platform parser rejects throws std::invalid_argument
// with the text in the message.
int64_t ParseDay(const std::string& text) {
  const std::optional<std::chrono::year_month_day> date = platform::ParseDate(text, "yyyy-m-d");
  if (!date) throw std::invalid_argument("not a date YYYY-MM-DD: " + text);
  return DayNumber(*date);
}

// The local calendar day. Without opt.today every dated row depends on the day of the build, so
// only a fixed opt.today makes two builds equal.
int64_t Today() {
  return DayNumber(platform::LocalDate(platform::Now()));
}

// A handful of distinct pictures, portrait and landscape, that the demo's articles share.
std::vector<std::filesystem::path> WritePictures(const std::filesystem::path& folder) {
  // Makes 33 shared pictures: six shop sizes in five rounds, each round 16 pixels larger (round 2
  // of 640x480 is 672x512), then three camera sizes. The files are named demo1.jpg on, and the
  // variant cycles through i % 6. A file that already exists is kept unchecked, so a second build
  // draws nothing new.
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> out;
  // A few dozen files: mostly shop sizes, the last ones of a camera's size.
  std::vector<std::array<int, 2>> sizes;
  const int shop[][2] = {{640, 480}, {480, 640}, {800, 600}, {600, 800}, {400, 400}, {1024, 512}};
  for (int round = 0; round < 5; ++round) {
    for (const auto& s : shop) sizes.push_back({s[0] + 16 * round, s[1] + 16 * round});
  }
  sizes.push_back({4000, 3000});
  sizes.push_back({3000, 4000});
  sizes.push_back({3264, 2448});
  for (size_t i = 0; i < sizes.size(); ++i) {
    auto path = folder / ("demo" + std::to_string(i + 1) + ".jpg");
    if (!std::filesystem::exists(path)) {
      std::string bytes = MakeDemoPicture(sizes[i][0], sizes[i][1], static_cast<int>(i % 6));
      std::ofstream f(path, std::ios::binary);
      f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // A failed write only shows up at flush, which throws with the path.
      if (!f.flush()) throw std::runtime_error("cannot write " + path.string());
    }
    out.push_back(path);
  }
  return out;
}

}  // namespace

namespace {

// Article formats, price-number labels, open shipments around the day and article pictures.
void BuildDemoExtras(SuiteWriter& w, const DemoOptions& opt, Rng& rng, int64_t total,
                     DemoCounts& n) {
  // This helper continues the master generator passed in, so its rows depend on every draw of the
  // master loop before it.
  FamilyWriter& format = w.Family("article_formats", {"key", "text"});
  format.Write({"STANDARD", "Standardartikel"});
  format.Write({"SAISON", "Saisonartikel"});
  format.Write({"NOS", "Dauersortiment"});
  format.Write({"AKTION", "Aktionsware"});
  // Written with OnExisting::kKeep and not cleared beforehand, unlike the families listed in
  // kDataFamilies.
  FamilyWriter& kind =
      w.Family("label_kinds", {"kind", "name", "format", "is_foreign"}, OnExisting::kKeep);
  kind.Write({1, "Preisnummer", "PRNR", 0});
  kind.Write({3, "Fremd-Barcode", "FRET", 1});
  kind.Write({4, "Eigene Etiketten", "EIGEN", 0});
  FamilyWriter& label =
      w.Family("labels", {"article_id", "size_position", "label_kind", "number", "text", "count"});
  FamilyWriter& ship = w.Family("shipments", {"shipment_no", "date", "partner_no"});
  FamilyWriter& line = w.Family(
      "shipment_lines",
      {"shipment_no", "line_a", "line_b", "size_position", "article_id", "count", "state"});
  FamilyWriter& pic =
      w.Family("article_pictures", {"id", "article_id", "seq", "file_name", "source", "image_file",
                                    "created_at", "modified_at", "size_bytes", "variant_text"});
  // Every tenth article has a price-number label.
  for (int64_t i = 0; i < total; i += 10) {
    // Articles 100000, 100010, 100020 and so on get label kind 1. The number is "P" and i+1 in 11
    // digits, so article 100010 has the number built from 11.
    const int64_t id = 100000 + i;
    const std::string number = "P" + platform::FormatInt(i + 1, 11);
    label.Write({id, 0, 1, number, "Preisetikett", rng.Range(1, 5)});
    n.labels++;
  }
  // About one open shipment per 500 articles around the day the suite is built for.
  const int64_t today = opt.today.empty() ? Today() : ParseDay(opt.today);
  // At least three shipments, otherwise one per 500 articles: 1000 articles give 3 and 10000 give
  // 20.
  const int64_t shipments = std::max<int64_t>(3, total / 500);
  for (int64_t s = 0; s < shipments; ++s) {
    const std::string no = "SE" + platform::FormatInt(s + 1, 8);
    // The first two lie just outside the period, the others inside it.
    int64_t offset = s == 0 ? -65 : s == 1 ? 35 : rng.Range(-60, 30);
    // Every shipment names partner 70001, the first supplier that BuildDemoSuite writes.
    ship.Write({no, CivilFromDays(today + offset), 70001});
    int lines = static_cast<int>(rng.Range(1, 4));
    for (int l = 1; l <= lines; ++l) {
      // Any article may be picked. The three lines per article take consecutive size positions
      // starting at 1, 2 or 3, so positions 1 to 5 occur.
      int64_t article = 100000 + rng.Range(0, total - 1);
      int first = static_cast<int>(rng.Range(1, 3));
      for (int p = first; p < first + 3; ++p) {
        // About one line in ten gets state 3, the rest state 1.
        line.Write({no, l, 1, p, article, rng.Range(1, 12), rng.Chance(10) ? 3 : 1});
        n.shipment_lines++;
      }
    }
  }
  // Pictures are written only when a picture folder is configured; otherwise no article_pictures
  // rows appear.
  if (!opt.picture_folder.empty()) {
    auto files = WritePictures(opt.picture_folder);
    // Pictures for the first articles only, one to four each, under export names of their own.
    Rng prng(opt.seed * 104729 + 3);
    // A negative option gives no pictures, and a value above the article count is cut to it. A
    // separate generator seeded from opt.seed draws them, so the picture rows do not shift the
    // master draws.
    const int64_t with_picture = std::clamp<int64_t>(opt.pictures, 0, total);
    int64_t id = 0;
    for (int64_t i = 0; i < with_picture; ++i) {
      // The same "1" plus eight digits as the article's article_number, used as the stem of the
      // export file names.
      const std::string number = "1" + platform::FormatInt(i + 1, 8);
      const int count = static_cast<int>(prng.Range(1, 4));
      for (int k = 1; k <= count; ++k) {
        // Articles share the 33 files: each picture points at a file drawn at random.
        const auto& f =
            files[static_cast<size_t>(prng.Range(0, static_cast<int64_t>(files.size()) - 1))];
        // The day is drawn from 1 to 28, so every month yields a valid date.
        const std::string created = "2025-" + platform::FormatInt(prng.Range(1, 12), 2) + "-" +
                                    platform::FormatInt(prng.Range(1, 28), 2) + "T" +
                                    platform::FormatInt(prng.Range(8, 18), 2) + ":00:00";
        std::error_code ec;
        // The error_code overload does not throw. When the size cannot be read, size_bytes is
        // written empty instead.
        const int64_t bytes = static_cast<int64_t>(std::filesystem::file_size(f, ec));
        // The first picture of an article is marked as the supplier's, the others as the demo's.
        // About 30 percent get a fixed later modification stamp, the others one equal to their
        // creation stamp, and only the second picture has a variant text.
        pic.Write(
            {++id, 100000 + i, k, number + "-" + std::to_string(k) + ".jpg",
             k == 1 ? "Lieferant" : "Demo", f.string(), created,
             prng.Chance(30) ? host::FieldValue("2026-01-15T10:00:00") : host::FieldValue(created),
             ec ? host::FieldValue() : host::FieldValue(bytes),
             k == 2 ? host::FieldValue("Seitenansicht") : host::FieldValue()});
        n.pictures++;
      }
      n.articles_with_pictures++;
    }
  }
  w.Commit();
}

// What the web-shop export reads besides the master: article groups of a season's collection
// (each article in one or two of them), an article's goods intakes and orders, and the suppliers'
// available stock of some sizes. Drawn apart from the rest, so the other families stay as they
// are.
void BuildDemoShop(SuiteWriter& w, const DemoOptions& opt, int64_t total, int suppliers,
                   DemoCounts& n) {
  // A generator of its own, derived from the seed, so these rows stay the same when other helpers
  // change.
  Rng rng(opt.seed * 7919 + 17);
  FamilyWriter& group = w.Family("article_groups", {"id", "second_id", "description"});
  FamilyWriter& member = w.Family("article_group_members", {"group_id", "article_id", "seq"});
  FamilyWriter& history =
      w.Family("price_history", {"id", "article_id", "date", "type", "state", "branch_no",
                                 "size_position", "quantity", "open_quantity"});
  FamilyWriter& avail =
      w.Family("supplier_availability",
               {"partner_no", "article_id", "size_position", "quantity", "updated_at"});
  FamilyWriter& schedule = w.Family("delivery_schedules", {"price_history_id", "seq", "date"});
  static constexpr std::array<std::array<const char*, 3>, 6> kShopGroups = {{
      {"NEU", "", "Neuheiten"},
      {"SALE", "S-01", "Sale"},
      {"DAMEN", "", "Damen"},
      {"HERREN", "", "Herren"},
      {"KINDER", "", "Kinder"},
      {"ONLINE", "WEB", "Nur online"},
  }};
  // Six groups. Some have a second id, and one row may leave it empty.
  for (const auto& g : kShopGroups) group.Write({g[0], g[1], g[2]});
  const int64_t today = opt.today.empty() ? Today() : ParseDay(opt.today);
  // A running sequence per group, so each group's members are numbered 1, 2, 3 in article order.
  std::array<int64_t, kShopGroups.size()> seq{};
  int64_t history_id = 0;
  for (int64_t i = 0; i < total; ++i) {
    const int64_t id = 100000 + i;
    // Every article joins one group, and about a quarter join a second.
    const size_t first = static_cast<size_t>(rng.Range(0, kShopGroups.size() - 1));
    member.Write({kShopGroups[first][0], id, ++seq[first]});
    n.group_members++;
    if (rng.Chance(25)) {
      // The offset from the first group is 1 to 5 modulo 6, never 0, so the second group always
      // differs from the first. With first 5 and a draw of 0 it becomes group 0.
      const size_t second = (first + 1 + static_cast<size_t>(rng.Range(0, 4))) % kShopGroups.size();
      member.Write({kShopGroups[second][0], id, ++seq[second]});
      n.group_members++;
    }
    // An intake for most articles, an open order for some.
    if (!rng.Chance(20)) {
      // About 80 percent of the articles get an intake of type "W", 10 to 400 days back, in branch
      // 1 to 3, of 6 to 24 pieces, with nothing open.
      history.Write({++history_id, id, CivilFromDays(today - rng.Range(10, 400)), "W", 0,
                     rng.Range(1, 3), 0, rng.Range(6, 24), 0});
      n.history++;
    }
    if (rng.Chance(15)) {
      // An open order of type "D" for about 15 percent: state 3 or 1, branch 0 or 1, a size
      // position of 1 to 3, 2 to 12 pieces with 1 to 6 open. history_id keeps counting across
      // intakes and orders.
      history.Write({++history_id, id, CivilFromDays(today - rng.Range(1, 30)), "D",
                     rng.Chance(20) ? 3 : 1, rng.Chance(50) ? 0 : 1, rng.Range(1, 3),
                     rng.Range(2, 12), rng.Range(1, 6)});
      n.history++;
      // Its delivery dates (from its number, so the draws stay as they were).
      schedule.Write({history_id, 1, CivilFromDays(today + 7 + history_id % 21)});
      // The first delivery date is 7 to 27 days ahead (history_id 42 gives today+7), and every
      // history_id divisible by 3 gets a second one at today+35. No draws are used for them.
      if (history_id % 3 == 0) schedule.Write({history_id, 2, CivilFromDays(today + 35)});
    }
    // A supplier's stock of a few sizes for some articles.
    if (rng.Chance(10)) {
      // Partner numbers 70001 to 70000+suppliers, the suppliers written by BuildDemoSuite.
      const int64_t partner = 70001 + rng.Range(0, suppliers - 1);
      for (int p = 1; p <= 3; ++p) {
        avail.Write({partner, id, p, rng.Range(0, 20),
                     CivilFromDays(today - rng.Range(0, 3)) + "T06:00:00"});
        n.availability++;
      }
    }
    // Commits every 20000 articles, the same batch size as the master loop, plus once at the end.
    if ((i + 1) % 20000 == 0) w.Commit();
  }
  w.Commit();
}

// Bookings with manufacturer's and supplier's numbers, attributes with their values, and a
// folder of pictures for the picture import named in each of its matching ways (one subfolder per
// way). Drawn apart from the rest, so the other families stay as they are.
void BuildDemoImports(SuiteWriter& w, const DemoOptions& opt, int64_t total, DemoCounts& n) {
  // A generator of its own, derived from the seed by xor, so these rows stay the same when other
  // helpers change.
  Rng rng(opt.seed ^ 0xB11DB11DB11DB11DULL);
  FamilyWriter& booking = w.Family("bookings", {"booking_no", "article_id", "date"});
  FamilyWriter& numbers = w.Family(
      "article_numbers", {"article_id", "booking_no", "manufacturer_no", "supplier_no", "seq"});
  FamilyWriter& attr = w.Family("attributes", {"id", "name", "data_type", "is_free"});
  FamilyWriter& value = w.Family("attribute_values", {"attribute_id", "value_id", "text"});
  FamilyWriter& art_attr =
      w.Family("article_attributes", {"article_id", "attribute_id", "value", "value_id"});
  // Six attributes. n.attributes is set to 6 rather than counted, and only SAISON gets a list of
  // values.
  attr.Write({"FARBCODE", "Farbcode des Herstellers", 4, 1});
  attr.Write({"WEBSHOP", "Im Webshop", 1, 0});
  attr.Write({"SAISON", "Saison", 4, 0});
  attr.Write({"KATEGORIE", "Kategorie (Buchstabe)", 2, 0});
  attr.Write({"PRIORITAET", "Priorität", 3, 0});
  attr.Write({"BILDTEXT", "Bildtext", 4, 0});
  n.attributes = 6;
  value.Write({"SAISON", "FS", "Frühjahr/Sommer"});
  value.Write({"SAISON", "HW", "Herbst/Winter"});
  value.Write({"SAISON", "NOS", "Dauersortiment"});

  // The first articles have one to three bookings, each with the manufacturer's and supplier's
  // numbers; every 25th manufacturer's number is also that of the article before (the newest
  // booking decides between them).
  const int64_t with_bookings = std::min<int64_t>(total, 2000);
  // seq runs across all articles, so every article_numbers row gets a distinct sequence number.
  int64_t seq = 0;
  const int64_t today = opt.today.empty() ? Today() : ParseDay(opt.today);
  std::string previous_manufacturer, first_manufacturer;
  for (int64_t i = 0; i < with_bookings; ++i) {
    const int64_t id = 100000 + i;
    // When i % 25 == 24 the article reuses the previous article's number (article 24 takes article
    // 23's). This case can never hit i == 0, so previous_manufacturer is always set by then.
    const std::string manufacturer =
        i % 25 == 24
            ? previous_manufacturer
            : "H" + platform::FormatInt(rng.Range(10000, 99999), 5) + "-" + std::to_string(i);
    // A supplier number per article: "L-" and i+1 in seven digits.
    const std::string supplier = "L-" + platform::FormatInt(i + 1, 7);
    const int count = static_cast<int>(rng.Range(1, 3));
    for (int b = 0; b < count; ++b) {
      // Up to three bookings per article numbered from i*3+1, so no two articles' booking numbers
      // collide: article 2 uses 7, 8 and 9.
      const std::string no = "V" + platform::FormatInt(i * 3 + b + 1, 11);
      booking.Write({no, id, CivilFromDays(today - rng.Range(1, 900))});
      // Each booking carries the article's manufacturer and supplier numbers.
      numbers.Write({id, no, manufacturer, supplier, ++seq});
      n.bookings++;
    }
    // FARBCODE "FC" and i+1 in six digits: the value the "Merkmal" pictures below are named after.
    art_attr.Write({id, "FARBCODE", "FC" + platform::FormatInt(i + 1, 6), ""});
    previous_manufacturer = manufacturer;
    if (i == 0) first_manufacturer = manufacturer;
  }
  // Number pairs of the mobile apps' pictures of goods without an article: the first articles
  // carry the pairs 12-345, 13-346, …
  FamilyWriter& foreign = w.Family("foreign_numbers", {"article_id", "kind", "number"});
  // Number pairs for at most the first five articles: 12-345, 13-346 and so on.
  const int64_t with_pairs = std::min<int64_t>(total, 5);
  for (int64_t i = 0; i < with_pairs; ++i) {
    foreign.Write({100000 + i, 7, std::to_string(12 + i) + "-" + std::to_string(345 + i)});
  }
  // The table rows are committed before any files are written, so a failure while writing a
  // picture leaves them in place.
  w.Commit();

  // No files without a picture folder or without articles.
  if (opt.picture_folder.empty() || total < 1) return;
  const std::filesystem::path base = opt.picture_folder / "bildimport";
  // Writes base/way/name.jpg when it is missing, and counts every call whether or not a file was
  // written. The generator is drawn only for files that are new, after all rows are written.
  const auto picture = [&](const std::string& way, const std::string& name) {
    const std::filesystem::path path = base / way / (name + ".jpg");
    std::filesystem::create_directories(path.parent_path());
    if (!std::filesystem::exists(path)) {
      std::string bytes = MakeDemoPicture(320, 240, static_cast<int>(rng.Range(0, 5)));
      std::ofstream f(path, std::ios::binary);
      f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!f.flush()) throw std::runtime_error("cannot write " + path.string());
    }
    n.import_pictures++;
  };
  // Pictures as the mobile apps leave them on the server, one of each name form: by product id,
  // by the manufacturer's number, and by number pair (goods without an article).
  const auto app_picture = [&](const std::string& name) {
    // The variant comes from the running count, not from the generator, so these files draw
    // nothing.
    const std::filesystem::path path = opt.picture_folder / "app" / (name + ".jpg");
    std::filesystem::create_directories(path.parent_path());
    if (!std::filesystem::exists(path)) {
      std::string bytes = MakeDemoPicture(480, 640, static_cast<int>(n.app_pictures % 6));
      std::ofstream f(path, std::ios::binary);
      f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!f.flush()) throw std::runtime_error("cannot write " + path.string());
    }
    n.app_pictures++;
  };
  // The product-id form for article 100000 ("1-100000-0" between the prefix and the trailing
  // stamp).
  app_picture("art_1-100000-0_20260301120000");
  // The manufacturer-number form, named after article 100000's number and written only when
  // bookings set one.
  if (!first_manufacturer.empty())
    app_picture("herstart_" + first_manufacturer + "_20260301120001");
  // The pair form, whose 0012 and 0345 match the pair 12-345 that article 100000 carries in
  // foreign_numbers.
  app_picture("noart_0012_0345_20260301120002");

  // At most five articles each get one picture per matching way, named exactly like the numbers
  // written above.
  const int64_t each = std::min<int64_t>(total, 5);
  for (int64_t i = 0; i < each; ++i) {
    // Named by article number, and by product id "1-<id>-0" in the next line. The label picture
    // below uses number i*10+1, the label that BuildDemoExtras gave article 100000+i*10.
    picture("Artikelnummer", "1" + platform::FormatInt(i + 1, 8));
    picture("ProduktID", "1-" + std::to_string(100000 + i) + "-0");
    // The price-number labels of every tenth article (12 characters).
    picture("Etikett", "P" + platform::FormatInt(i * 10 + 1, 11));
    if (i < with_bookings) {
      // The article number, an underscore and the article's first booking number (b = 0, hence
      // i*3+1).
      picture("Buchung",
              "1" + platform::FormatInt(i + 1, 8) + "_V" + platform::FormatInt(i * 3 + 1, 11));
      // Also named by supplier number and by FARBCODE value, in the same forms as the rows above.
      picture("Lieferantennummer", "L-" + platform::FormatInt(i + 1, 7));
      picture("Merkmal", "FC" + platform::FormatInt(i + 1, 6));
    }
  }
}

// What the web-shop item reads besides the master and the shop's families: seasons, brands,
// variant texts, remarks, converted sizes, alternative and foreign numbers, relations, own and
// foreign labels, ASINs, group attributes and assignments to the shop's categories, store,
// reduced, recommended and purchase prices, and advised stock (which no physical count sees). Drawn
// apart from the rest, so the other families stay as they are.
void BuildDemoItem(SuiteWriter& w, const DemoOptions& opt, int64_t total, int branches,
                   const std::vector<uint8_t>& positions_of, DemoCounts& n) {
  // A generator of its own, derived from the seed by xor.
  Rng rng(opt.seed ^ 0x17E317E317E317E3ULL);
  FamilyWriter& season = w.Family("seasons", {"season_no", "text", "short_code", "type", "year"});
  // Seasons 21 to 24, the values that BuildDemoSuite writes into each article's age_season_no (21
  // + i % 4).
  season.Write({21, "Frühjahr/Sommer 2025", "1", "F/S", 2025});
  season.Write({22, "Herbst/Winter 2025", "2", "H/W", 2025});
  season.Write({23, "Frühjahr/Sommer 2026", "3", "F/S", 2026});
  season.Write({24, "Herbst/Winter 2026", "4", "H/W", 2026});
  FamilyWriter& brand = w.Family("brands", {"id", "name", "description"});
  // Brand ids 1 to 8, matching the articles' brand_id of 1 + i % 8.
  for (size_t b = 0; b < std::size(kBrands); ++b) {
    brand.Write({static_cast<int64_t>(b + 1), kBrands[b], std::string("Marke ") + kBrands[b]});
    n.brands++;
  }
  // W1 to W3 in slot 1, the ids that every fifth article carries in variant_1_id.
  FamilyWriter& variant = w.Family("variants", {"slot", "id", "text"});
  variant.Write({1, "W1", "Weite G"});
  variant.Write({1, "W2", "Weite H"});
  variant.Write({1, "W3", "Weite K"});
  FamilyWriter& conv =
      w.Family("size_conversions", {"size_run_id", "position", "kind", "name", "target_size_run_id",
                                    "target_position", "type", "long_label"});
  // The women's and the unisex run converted into each other, with US sizes as alternatives.
  for (int size = 36; size <= 42; ++size) {
    // Run 101 starts at 35 and run 401 at 36, so size 38 is position 4 in one and position 3 in
    // the other. The alternative label is size-31, "US 7" for 38.
    conv.Write({"101", size - 35 + 1, "converted", "Unisex", "401", size - 36 + 1, "", ""});
    conv.Write({"401", size - 36 + 1, "converted", "Damen", "101", size - 35 + 1, "", ""});
    conv.Write(
        {"101", size - 35 + 1, "alternative", "US", "", 0, "W", "US " + std::to_string(size - 31)});
  }
  FamilyWriter& gga = w.Family("goods_group_attributes", {"system_key", "number", "attribute_id",
                                                          "value", "name", "is_free"});
  for (const auto& g : kGroups) {
    // Only a '1' as second digit gives "Damen"; every other group, children's and care groups
    // included, gets "Herren".
    gga.Write({"EIGEN", g.number, "ZIELGRUPPE", g.number[1] == '1' ? "Damen" : "Herren", "", 0});
    gga.Write({"EIGEN", g.number, "PFLEGE", "Pflegehinweis beachten", "Pflege", 1});
  }
  FamilyWriter& assign =
      w.Family("goods_group_assignments", {"article_id", "system_key", "group_no"});
  FamilyWriter& remark =
      w.Family("remarks", {"owner_kind", "owner_id", "remark_kind", "text", "format"});
  FamilyWriter& altnr = w.Family("alternative_numbers", {"article_id", "number_type", "value"});
  FamilyWriter& foreign = w.Family("foreign_numbers", {"article_id", "kind", "owner_no", "number"});
  FamilyWriter& rel = w.Family(
      "article_relations",
      {"article_id", "usage_type", "related_article_id", "relation_id", "source_kind", "seq"});
  FamilyWriter& label = w.Family("labels", {"article_id", "size_position", "label_kind", "number"});
  FamilyWriter& asin = w.Family("asins", {"article_id", "size_position", "asin"});
  FamilyWriter& attr = w.Family("article_attributes", {"article_id", "attribute_id", "value"});
  FamilyWriter& price = w.Family("prices", {"article_id", "branch_no", "price_kind",
                                            "first_position", "last_position", "amount"});
  FamilyWriter& stock =
      w.Family("stock", {"article_id", "branch_no", "size_position", "stock_kind", "quantity"});
  for (int64_t i = 0; i < total; ++i) {
    const int64_t id = 100000 + i;
    const std::string number = "1" + platform::FormatInt(i + 1, 8);
    // The size count from the article's run, recorded by the master loop.
    const int positions = positions_of[static_cast<size_t>(i)];
    // Each article is assigned to one of the six shop categories drawn at random.
    assign.Write(
        {id, "SHOP",
         kShopCategories[static_cast<size_t>(rng.Range(0, std::size(kShopCategories) - 1))].first});
    // Every article gets a plain-text remark of kind 1, and every fourth one an HTML remark of
    // kind 2.
    remark.Write(
        {"ARTICLE", id, 1, "Bequemer Schuh für jeden Tag.\nHerausnehmbares Fußbett.", "T"});
    if (i % 4 == 0) {
      remark.Write(
          {"ARTICLE", id, 2, "<p>Jetzt im <b>Online-Shop</b> &amp; in der Filiale.</p>", "H"});
    }
    // Type 1 for every article, type 3 for every third, and a foreign number for every fifth.
    altnr.Write({id, 1, "H-" + number});
    if (i % 3 == 0) altnr.Write({id, 3, "ALT" + std::to_string(i + 1)});
    if (i % 5 == 0) foreign.Write({id, 3, 2, "2-" + number});
    // With more than two articles, (i+1) % total and (i+2) % total always differ from i, so no
    // article is related to itself. The "VE" relation goes to the next article, wrapping at the
    // end, and every fourth article gets a "ZU" relation to the one after.
    if (total > 2) {
      rel.Write({id, "VE", 100000 + (i + 1) % total, "R" + std::to_string(i + 1), i % 3, 1});
      if (i % 4 == 0) rel.Write({id, "ZU", 100000 + (i + 2) % total, "", 0, 1});
    }
    if (i % 2 == 0) attr.Write({id, "WEBSHOP", "J"});
    // Own labels and ASINs on each size, a foreign label on some.
    for (int p = 1; p <= positions; ++p) {
      // Own labels (kind 4) on every size of every third article, for example (i+1)*100+p in ten
      // digits behind "2".
      if (i % 3 == 0) {
        label.Write({id, p, 4, "2" + platform::FormatInt((i + 1) * 100 + p, 10)});
      }
      // A foreign label (kind 3) on the first two sizes of every ninth article.
      if (i % 9 == 0 && p <= 2) label.Write({id, p, 3, "F" + platform::FormatInt(i * 100 + p, 9)});
      // ASINs on every size of every second article.
      if (i % 2 == 0) {
        asin.Write({id, p, "B0" + platform::FormatInt((i + 1) * 100 + p, 8)});
      }
    }
    // Reduced and recommended prices, purchase prices, and prices of two stores.
    const int64_t euros = rng.Range(30, 150);
    // Recommended is euros+20 and gross purchase is euros/2 with integer division: 75 gives 95.95
    // and 37.95.
    price.Write({id, 0, "recommended", 1, positions, Price(euros + 20)});
    price.Write({id, 0, "purchase_gross", 1, positions, Price(euros / 2)});
    // The net purchase price is the master's (written with the article).
    if (rng.Chance(30)) price.Write({id, 0, "reduced", 1, positions, Price(euros - 10)});
    // BuildDemoSuite makes at least three branches, so these are the store prices of branches 1
    // and 2.
    for (int b = 1; b <= std::min(2, branches); ++b) {
      if (rng.Chance(20)) price.Write({id, b, "reduced", 1, positions, Price(euros - 15)});
    }
    // Advised stock (kind 10) in some stores.
    if (rng.Chance(15)) {
      // Kind 10 stock: a branch, a size position of 1 to 5 and a quantity of 1 to 6.
      stock.Write(
          {id, static_cast<int64_t>(rng.Range(1, branches)), rng.Range(1, 5), 10, rng.Range(1, 6)});
    }
    // Commits every 20000 articles and once at the end.
    if ((i + 1) % 20000 == 0) w.Commit();
  }
  w.Commit();
}

// The customers' order documents of the 90 days before today: chains of a web order (33), the
// customer order (5), its delivery (13) and invoice (14), every fifth with a return (26); article
// positions with sizes and a shipping service position, each position the successor of the one
// before it, tracking numbers (a return parcel for the returns), and customers with external
// numbers. Drawn apart from the rest, so the other families stay as they are.
void BuildDemoDocuments(SuiteWriter& w, const DemoOptions& opt, int64_t total, int branches,
                        const std::vector<uint8_t>& positions_of, DemoCounts& n) {
  // A generator of its own, derived from the seed by xor.
  Rng rng(opt.seed ^ 0xD0C5D0C5D0C5D0C5ULL);
  // A negative option means one chain per two articles. Zero writes nothing at all, not even
  // customers.
  const int64_t chains = opt.documents >= 0 ? opt.documents : total / 2;
  if (chains == 0) return;
  const int64_t today = opt.today.empty() ? Today() : ParseDay(opt.today);
  // One customer per three chains, at least one, numbered from 500000.
  const int64_t customers = std::max<int64_t>(1, chains / 3);
  FamilyWriter& partner =
      w.Family("business_partners", {"partner_no", "client_no", "name", "customer_no", "roles"});
  FamilyWriter& kinds = w.Family("external_customer_id_kinds", {"kind_a", "kind_b", "name"});
  FamilyWriter& extid =
      w.Family("external_customer_ids", {"customer_partner_no", "kind_a", "kind_b", "value"});
  // Two kinds of external customer number. Every customer gets kind 1, and every second one also
  // kind 2.
  kinds.Write({1, 1, "Shop-Kundennummer"});
  kinds.Write({2, 1, "Marktplatz-Kundennummer"});
  for (int64_t c = 0; c < customers; ++c) {
    const int64_t no = 500000 + c;
    partner.Write({no, 1, std::string("Kunde ") + rng.Pick(kStreets) + " " + std::to_string(c + 1),
                   "K" + platform::FormatInt(no, 7), "customer"});
    extid.Write({no, 1, 1, "S" + std::to_string(10000 + c)});
    if (c % 2 == 0) extid.Write({no, 2, 1, "M-" + std::to_string(70000 + c)});
    n.customers++;
  }
  // The customers are committed before the documents that refer to them.
  w.Commit();
  FamilyWriter& doc = w.Family("documents", {"id",
                                             "client_no",
                                             "kind",
                                             "number",
                                             "date",
                                             "origin",
                                             "shop_order_id",
                                             "shop_order_head_id",
                                             "order_number",
                                             "order_key",
                                             "completion_code",
                                             "currency_code",
                                             "amount_gross",
                                             "comment",
                                             "cancelled",
                                             "paid",
                                             "customer_partner_no",
                                             "customer_informed",
                                             "payment_kind",
                                             "booking_branch_no",
                                             "shipping_type",
                                             "delivery_kind",
                                             "shipping_branch_no",
                                             "shipping_mode",
                                             "base_document_id",
                                             "predecessor_id"});
  FamilyWriter& link = w.Family("document_links", {"document_id", "linked_document_id"});
  FamilyWriter& pos =
      w.Family("document_positions",
               {"id", "document_id", "part_no", "seq", "pos_type", "article_id", "wws_id",
                "shop_id", "shop_order_pos_id", "status", "price", "service", "paid"});
  FamilyWriter& size =
      w.Family("document_position_sizes", {"position_id", "size_position", "quantity", "count_open",
                                           "count_ready", "count_delivered", "count_returned"});
  FamilyWriter& succ = w.Family("document_position_successors",
                                {"position_id", "successor_position_id", "successor_document_id"});
  FamilyWriter& track = w.Family(
      "document_tracking",
      {"document_id", "seq", "tracking_id", "shipper_code", "shipper_service", "is_return"});
  static constexpr std::array<int, 6> kShipper = {5, 6, 7, 22, 30, 44};
  static constexpr std::array<const char*, 3> kPayment = {"Rechnung", "Vorkasse", "PayPal"};
  // Document and position ids count across all chains, so every id is unique in the suite.
  int64_t doc_id = 0, pos_id = 0;
  for (int64_t c = 0; c < chains; ++c) {
    // All documents of one chain share its customer, branch, pickup choice and paid flag, drawn
    // once here.
    const int64_t customer = 500000 + rng.Range(0, customers - 1);
    const int64_t first_day = today - rng.Range(0, 89);
    // Every fifth chain ends in a return.
    const bool returned = c % 5 == 4;
    const bool pickup = rng.Chance(20);
    const int branch = static_cast<int>(rng.Range(1, branches));
    const bool paid = rng.Chance(70);
    const std::string shop_order = "WS" + platform::FormatInt(c + 1, 8);
    // The chain's article positions: article, sizes with quantities, price.
    struct Line {
      int64_t article;
      std::vector<std::pair<int, int64_t>> sizes;
      double price;
    };
    // One to three article lines, the same in every document of the chain.
    std::vector<Line> lines(static_cast<size_t>(rng.Range(1, 3)));
    double amount = 0;
    for (Line& l : lines) {
      const int64_t i = rng.Range(0, total - 1);
      l.article = 100000 + i;
      const int positions = positions_of[static_cast<size_t>(i)];
      // A first size from 1 to the article's count, and for a quarter of multi-size articles the
      // next size as well, wrapping around: with 8 positions, size 8 is followed by 1.
      const int first = static_cast<int>(rng.Range(1, positions));
      l.sizes.push_back({first, rng.Range(1, 2)});
      if (positions > 1 && rng.Chance(25)) l.sizes.push_back({first % positions + 1, 1});
      l.price = Price(rng.Range(30, 180));
      // Line price times quantity, summed. Two pieces at 89.95 plus 4.95 shipping make 184.85.
      for (const auto& [p, q] : l.sizes) amount += l.price * static_cast<double>(q);
    }
    const bool shipping = !pickup;
    if (shipping) amount += 4.95;
    // Parallel arrays by step: a web order, the customer order, its delivery, its invoice and a
    // return, and each kind's number prefix.
    static constexpr std::array<int, 5> kKinds = {33, 5, 13, 14, 26};
    static constexpr std::array<const char*, 5> kPrefix = {"WB", "KA", "LS", "RE", "RT"};
    // Five steps when the chain has a return, four otherwise.
    const int steps = returned ? 5 : 4;
    int64_t day = first_day;
    int64_t base = 0, previous = 0, order = 0;
    std::vector<int64_t> previous_positions;
    for (int k = 0; k < steps; ++k) {
      // Each later document comes 0 to 3 days after the one before and is kept from running past
      // today.
      if (k > 0) day = std::min(today, day + rng.Range(0, 3));
      // A chain ends where it would run past today (the later documents are yet to come).
      if (k > 0 && day > today) break;
      const int64_t id = ++doc_id;
      const int kind = kKinds[static_cast<size_t>(k)];
      const bool delivered = kind == 13 || kind == 14 || kind == 26;
      // The origin is 1 for the web order and 2 for the rest, and only the web order carries shop
      // order ids. The order number and key appear once the customer order exists, and only the
      // invoice gets completion code "E". Returns carry a negative amount and always count as
      // paid. A pickup ships from its own branch; a parcel ships from the last branch.
      doc.Write({id,
                 1,
                 kind,
                 std::string(kPrefix[static_cast<size_t>(k)]) + "-" + std::to_string(id),
                 CivilFromDays(day),
                 kind == 33 ? 1 : 2,
                 kind == 33 ? FieldValue(shop_order) : FieldValue(),
                 kind == 33 ? FieldValue(shop_order + "-H") : FieldValue(),
                 order ? FieldValue("A-" + std::to_string(order)) : FieldValue(),
                 order ? FieldValue("1-" + std::to_string(order) + "-0") : FieldValue(),
                 kind == 14 ? FieldValue("E") : FieldValue(),
                 "EUR",
                 kind == 26 ? -amount : amount,
                 c % 7 == 0 ? FieldValue("Bitte vor 12 Uhr & klingeln") : FieldValue(),
                 0,
                 paid || kind == 26 ? 1 : 0,
                 customer,
                 delivered ? 1 : 0,
                 kPayment[static_cast<size_t>(c % 3)],
                 branch,
                 pickup ? "Abholung" : "Paket",
                 pickup ? 3 : 1,
                 static_cast<int64_t>(pickup ? branch : branches),
                 shipping ? FieldValue("Standard") : FieldValue(),
                 base ? FieldValue(base) : FieldValue(),
                 previous ? FieldValue(previous) : FieldValue()});
      n.documents++;
      // Recorded after its own row, so the customer order itself has no order number, while the
      // delivery, invoice and return carry "A-" plus its id.
      if (kind == 5) order = id;
      std::vector<int64_t> positions;
      int seq = 0;
      for (const Line& l : lines) {
        // Article positions take part 1 with seq from 1, and only the web order's positions carry
        // shop ids.
        const int64_t p = ++pos_id;
        pos.Write({p, id, 1, ++seq, "A", l.article, "W" + std::to_string(l.article),
                   kind == 33 ? FieldValue("SP" + std::to_string(p)) : FieldValue(),
                   kind == 33 ? FieldValue(shop_order + "-" + std::to_string(seq)) : FieldValue(),
                   delivered ? "geliefert" : "offen", l.price, FieldValue(), paid ? 1 : 0});
        for (const auto& [s, q] : l.sizes) {
          // Quantities stay open until delivery. They count as delivered on the delivery and the
          // invoice, and as returned on the return.
          size.Write({p, s, q, delivered ? 0 : q, 0, kind == 13 || kind == 14 ? q : 0,
                      kind == 26 ? q : 0});
        }
        positions.push_back(p);
      }
      if (shipping) {
        const int64_t p = ++pos_id;
        // The shipping service is a separate part-2 position at 4.95, the same amount added to the
        // total above.
        pos.Write({p, id, 2, 1, "L", FieldValue(), FieldValue(), FieldValue(), FieldValue(),
                   FieldValue(), 4.95, "Versand", paid ? 1 : 0});
        positions.push_back(p);
      }
      // Every document of a chain has the same number of positions in the same order, so position
      // i of the previous document is succeeded by position i of this one.
      for (size_t i = 0; i < previous_positions.size() && i < positions.size(); ++i) {
        succ.Write({previous_positions[i], positions[i], id});
      }
      // Only a shipped delivery gets a tracking number, with a shipper drawn from kShipper; a
      // return gets a return-parcel number flagged with is_return.
      if (kind == 13 && shipping) {
        const int shipper = rng.Pick(kShipper);
        track.Write({id, 1, "00340" + platform::FormatInt(id, 9), shipper,
                     rng.Chance(50) ? FieldValue("Express") : FieldValue(), 0});
      }
      if (kind == 26) {
        track.Write({id, 1, "RT" + platform::FormatInt(id, 9), 5, FieldValue(), 1});
      }
      // Each document is linked to the document before it in the chain.
      if (previous != 0) link.Write({previous, id});
      // The web order and the customer order are written with no base, and every later document
      // carries the customer order's id as base.
      if (base == 0 && kind == 5) base = id;
      if (kind == 33) base = 0;
      previous = id;
      previous_positions = std::move(positions);
    }
    // Commits every 20000 chains and once at the end.
    if ((c + 1) % 20000 == 0) w.Commit();
  }
  w.Commit();
}

// What the limit planning reads: the season table (six seasons of three years around the suite's
// day and two without a type), the retailer's own plan groups in "EIGEN" (1 Damen, 2 Herren, 3
// Kinder, 4 Sport, 5 Hausschuhe, 9 Zubehör) with a subgroup per goods group, every article's
// assignment to its subgroup, and goods receipts (movement kind 9) two to six weeks before the
// start of each article's season, with a few transfers between branches. Drawn apart from the
// rest, so the other families stay as they are.
void BuildDemoPlanning(SuiteWriter& w, const DemoOptions& opt, int branches,
                       const std::vector<DemoPlanArtikel>& plan, DemoCounts& n) {
  // A generator of its own, derived from the seed by xor.
  Rng rng(opt.seed ^ 0x9A1A9A1A9A1A9A1AULL);
  const int64_t today = opt.today.empty() ? Today() : ParseDay(opt.today);
  // The calendar year of the build day, which fixes the six typed seasons.
  const int year = static_cast<int>(
      std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{today}}}.year());
  // Seasons 1 to 8 are written to the same "seasons" family that BuildDemoItem has just filled
  // with seasons 21 to 24.
  FamilyWriter& saison =
      w.Family("seasons", {"season_no", "text", "short_code", "type", "year", "description"});
  // Seasons 1 to 6: F/S and H/W of the year before last, last year and this year.
  int64_t beginn[9] = {};
  // Year y = year-2 + (s-1)/2, so seasons 1 and 2 fall in the year before last, 3 and 4 in last
  // year and 5 and 6 in this year. Odd seasons start on 1 March and even ones on 1 September, and
  // beginn is indexed by season number.
  for (int s = 1; s <= 6; ++s) {
    const int y = year - 2 + (s - 1) / 2;
    const bool fs = s % 2 == 1;
    const char* typ = fs ? "F/S" : "H/W";
    // The short code is the season number in three digits, like the "007" and "008" written below.
    saison.Write({s, std::string(typ) + " " + std::to_string(y), platform::FormatInt(s, 3), typ, y,
                  fs ? "Frühjahr/Sommer" : "Herbst/Winter"});
    beginn[s] = DayNumber(std::chrono::year{y} / (fs ? 3 : 9) / 1);
    ++n.seasons;
  }
  // The two seasons without a type or year, which the articles' drawn seasons 7 and 8 refer to.
  saison.Write({7, "Ganzjährig", "007", std::nullopt, std::nullopt, "Ganzjahresartikel"});
  saison.Write({8, "NOS", "008", std::nullopt, std::nullopt, "Dauersortiment"});
  n.seasons += 2;

  // The six plan groups written under "EIGEN" by their single digit.
  static constexpr std::array<std::pair<char, const char*>, 6> kPlan = {{{'1', "Damen"},
                                                                         {'2', "Herren"},
                                                                         {'3', "Kinder"},
                                                                         {'4', "Sport"},
                                                                         {'5', "Hausschuhe"},
                                                                         {'9', "Zubehör"}}};
  // The plan group of each goods group: its family (11, 12, ... of the number) in kPlan's order.
  auto plan_ziffer = [](size_t gi) {
    // The plan digit of a goods group: '9' when the number starts with '5', otherwise its second
    // digit. "120300" gives '2' and "520100" gives '9'.
    const std::string_view nr = kGroups[gi].number;
    const char f = nr[0] == '5' ? '9' : nr[1];
    return f;
  };
  // These goods_groups rows are added to the same family that BuildDemoSuite wrote the full group
  // numbers into.
  FamilyWriter& group = w.Family("goods_groups", {"system_key", "number", "text"});
  for (const auto& [ziffer, text] : kPlan) group.Write({"EIGEN", std::string(1, ziffer), text});
  for (size_t gi = 0; gi < kGroups.size(); ++gi) {
    // A subgroup is the plan digit plus the number's third and fourth digits: "120300" becomes
    // "203" and "520200" becomes "902". All 16 groups yield distinct subgroups.
    group.Write({"EIGEN", plan_ziffer(gi) + std::string(kGroups[gi].number).substr(2, 2),
                 kGroups[gi].text});
  }
  // The season table and the plan groups are committed before the per-article rows.
  w.Commit();

  FamilyWriter& zuordnung =
      w.Family("goods_group_assignments", {"article_id", "system_key", "group_no"});
  FamilyWriter& bewegung =
      w.Family("stock_movements", {"id", "article_id", "branch_no", "size_position", "date",
                                   "movement_kind", "quantity", "purchase_value", "retail_value"});
  int64_t id = 0;
  // plan holds one entry per article in id order, so index i is article 100000+i.
  for (size_t i = 0; i < plan.size(); ++i) {
    const int64_t artikel = 100000 + static_cast<int64_t>(i);
    const size_t gi = plan[i].group;
    const Group& g = kGroups[gi];
    zuordnung.Write({artikel, "EIGEN", plan_ziffer(gi) + std::string(g.number).substr(2, 2)});
    ++n.assignments;
    // One price per article, drawn in its group's range, valued by every movement of that article.
    const int64_t euro = rng.Range(g.min_price, g.max_price);
    // Records a movement only for days before the build day, and returns before drawing a branch,
    // so a skipped receipt uses fewer draws. The purchase value is 45 percent of retail, rounded
    // to cents: one piece at 39.95 gives 17.98 and 39.95. A negative quantity gives negative
    // values.
    auto eingang = [&](int64_t tag, int kind, int64_t menge) {
      if (tag >= today) return;
      const double ek = std::round(static_cast<double>(menge) * Price(euro) * 45.0) / 100.0;
      const double vk = std::round(static_cast<double>(menge) * Price(euro) * 100.0) / 100.0;
      bewegung.Write(
          {++id, artikel, rng.Range(1, branches), 1, CivilFromDays(tag), kind, menge, ek, vk});
      ++n.movements;
    };
    const int s = plan[i].season;
    // Seasons 1 to 6 receive one to three deliveries, each 14 to 42 days before the season starts.
    // Deliveries for a season not yet begun may fall after today and are skipped.
    if (s >= 1 && s <= 6) {
      // The season's order arrives in one to three deliveries before it starts.
      for (int64_t k = rng.Range(1, 3); k > 0; --k)
        eingang(beginn[s] - rng.Range(14, 42), 9, rng.Range(4, 24));
    } else {
      // Seasons 7 and 8 have no start, so they get one or two receipts 30 to 700 days back. About
      // a tenth of the articles also get a transfer of kind 3, 1 to 3 pieces out, at most 300 days
      // back.
      for (int64_t k = rng.Range(1, 2); k > 0; --k)
        eingang(today - rng.Range(30, 700), 9, rng.Range(2, 12));
    }
    // Now and then a transfer out of a branch.
    if (rng.Chance(10)) eingang(today - rng.Range(1, 300), 3, -rng.Range(1, 3));
    // Commits every 20000 articles and once at the end.
    if ((i + 1) % 20000 == 0) w.Commit();
  }
  w.Commit();
}

// Till sales lines of the days before the suite's day, about five lines per article and year:
// per branch and day receipts of one to five lines on the branch's tills, more at midday and in
// the evening, fewer on Mondays, more on Saturdays, none on Sundays; some returns, some lines not
// booked or with other booking flags, some with a price reduction, and some receipts cancelled
// (listed in cancelled_receipts). group_of holds each article's goods group.
void BuildDemoSales(SuiteWriter& w, const DemoOptions& opt, int64_t total, int branches,
                    int64_t staff, const std::vector<uint8_t>& group_of, DemoCounts& n) {
  // Drawn apart from the rest, so the other families stay as they are with or without sales.
  Rng rng(opt.seed ^ 0x5A1E5A1E5A1E5A1EULL);
  // The cancellations from a draw of their own, so the lines are the same with or without them.
  Rng storno(opt.seed ^ 0x5708A05708A05708ULL);
  // The receipts listed here keep their lines in sales_journal; only this family marks them as
  // cancelled.
  FamilyWriter& cancelled = w.Family("cancelled_receipts", {"till_no", "receipt_no", "date"});
  FamilyWriter& out = w.Family("sales_journal", {"id",
                                                 "client_code",
                                                 "date",
                                                 "time",
                                                 "till_no",
                                                 "receipt_no",
                                                 "position",
                                                 "branch_no",
                                                 "salesperson_no",
                                                 "record_kind",
                                                 "booking_flag",
                                                 "reference_kind",
                                                 "ref_till_no",
                                                 "ref_receipt_no",
                                                 "ref_position",
                                                 "article_id",
                                                 "article_number",
                                                 "goods_group_system",
                                                 "goods_group_no",
                                                 "size_position",
                                                 "cost_value",
                                                 "sales_value",
                                                 "net_value",
                                                 "price_change_amount",
                                                 "quantity",
                                                 "currency_code"});
  // Rounds to two decimals, so 59.95*0.48 = 28.776 becomes 28.78.
  auto cents = [](double v) { return std::round(v * 100) / 100; };
  const int64_t today = opt.today.empty() ? Today() : ParseDay(opt.today);
  // Four slots per branch, one per possible till, at (b-1)*4 + till index. Receipt numbers run
  // from 1 per till across all sales days.
  std::vector<int> next_receipt(static_cast<size_t>(branches) * 4, 0);
  int64_t id = 0;
  // Receipts of a branch on an ordinary weekday: five lines per article and year over about 318
  // full days (Monday counts 0.7, Saturday 1.4, Sunday closed) at about 2 lines a receipt; at
  // least a dozen, so that a small suite has a footfall too.
  const double per_day =
      std::max(12.0, 5.0 * static_cast<double>(total) / (318.0 * branches * 2.05));
  // Receipts by hour from 09:00 to 19:00: a midday and an evening peak.
  static constexpr std::array<int, 11> kStunden = {3, 5, 7, 10, 10, 6, 6, 7, 10, 11, 6};
  // 81, the total weight of the eleven opening hours.
  const int stunden_summe = std::accumulate(kStunden.begin(), kStunden.end(), 0);
  // The sales_days days before the build day, the build day itself excluded.
  for (int64_t day = today - opt.sales_days; day < today; ++day) {
    const std::string date = CivilFromDays(day);
    // Reports the days done so far and the total, before each day's rows.
    if (opt.sales_progress) opt.sales_progress(day - (today - opt.sales_days), opt.sales_days);
    // 1970-01-01 was a Thursday: 0 Monday … 6 Sunday.
    const int64_t weekday = ((day % 7) + 7 + 3) % 7;
    // Day 3 gives (3+10)%7 = 6, a Sunday, and day -4 does too: adding 7 after the remainder keeps
    // negative days in range.
    if (weekday == 6) continue;
    // Monday counts 0.7 and Saturday 1.4 of an ordinary day, as per_day assumes.
    const double weight = weekday == 0 ? 0.7 : weekday == 5 ? 1.4 : 1.0;
    for (int b = 1; b <= branches; ++b) {
      // Branch 1 has three tills, branch 2 four and branch 3 two, the same counts that
      // BuildDemoSuite writes into "tills".
      const int tills = 2 + b % 3;  // two to four
      const double mean = per_day * weight;
      // Three quarters of the mean plus a draw of up to half of it: a mean of 12 gives 9 to 15
      // receipts, and never fewer than one.
      const int64_t count = std::max<int64_t>(
          1, static_cast<int64_t>(mean * 0.75) + rng.Range(0, static_cast<int64_t>(mean * 0.5)));
      std::vector<int> seconds(static_cast<size_t>(count));
      for (int& sec : seconds) {
        // A weighted pick of the hour: take 0 to 80 and subtract the hours' weights until the rest
        // is smaller. A pick of 4 passes 09:00's weight of 3 and lands in 10:00.
        int64_t pick = rng.Range(0, stunden_summe - 1);
        int hour = 0;
        while (pick >= kStunden[static_cast<size_t>(hour)])
          pick -= kStunden[static_cast<size_t>(hour++)];
        sec = static_cast<int>((9 + hour) * 3600 + rng.Range(0, 3599));
      }
      // Sorted so that the receipt numbers of each till rise with the time of day.
      std::sort(seconds.begin(), seconds.end());
      for (int sec : seconds) {
        std::string time = platform::FormatInt(sec / 3600, 2) + ":";
        platform::AppendInt(time, sec / 60 % 60, 2);
        time += ':';
        platform::AppendInt(time, sec % 60, 2);
        const int till_index = static_cast<int>(rng.Range(0, tills - 1));
        const int till = b * 10 + till_index + 1;
        // Numbers the receipt on its till, continuing from the previous day.
        const int receipt = ++next_receipt[static_cast<size_t>((b - 1) * 4 + till_index)];
        const int64_t salesperson = rng.Range(1, staff);
        const int64_t size = rng.Range(1, 100);
        // 45, 25, 15, 10 and 5 percent for one to five lines: an average of 2.05 lines, the figure
        // per_day divides by.
        const int lines = size <= 45 ? 1 : size <= 70 ? 2 : size <= 85 ? 3 : size <= 95 ? 4 : 5;
        // About one receipt in a hundred is listed as cancelled; its lines are still written.
        if (storno.Chance(1)) {
          cancelled.Write({till, receipt, date});
          n.cancelled_receipts++;
        }
        for (int pos = 1; pos <= lines; ++pos) {
          const int64_t i = rng.Range(0, total - 1);
          const Group& g = kGroups[group_of[static_cast<size_t>(i)]];
          const Run& r = RunById(g.size_run);
          const int positions = r.first_size == 0 ? 1 : r.last_size - r.first_size + 1;
          const int64_t chance = rng.Range(1, 100);
          // 3 percent returns of one piece, 2 percent two pieces, the rest one piece.
          const int quantity = chance <= 3 ? -1 : chance <= 5 ? 2 : 1;
          const bool reduced = rng.Chance(10);
          // One line in ten is 5 euros cheaper, and price_change_amount records -5 per piece.
          const double price = Price(rng.Range(g.min_price, g.max_price)) - (reduced ? 5 : 0);
          const int64_t flag = rng.Range(1, 100);
          // 85 percent blank, then 7, 5 and 3 percent for "F", "K" and "N".
          const char* booking = flag <= 85 ? " " : flag <= 92 ? "F" : flag <= 97 ? "K" : "N";
          const std::string number = "1" + platform::FormatInt(i + 1, 8);
          const double value = cents(price * quantity);
          const bool is_return = quantity < 0;
          // The return refers to an earlier receipt of the same till, 1 to 50 numbers back and at
          // least receipt 1. The reference fields are written only on returns.
          const int ref_receipt = std::max(1, receipt - static_cast<int>(rng.Range(1, 50)));
          // The last branch belongs to the second client, so its lines carry client code "02" and
          // currency CHF. The cost value is 48 percent of the unit price times the quantity, and
          // the net value is the sales value divided by 1.19.
          out.Write({++id,
                     b == branches ? "02" : "01",
                     date,
                     time,
                     till,
                     receipt,
                     pos,
                     b,
                     salesperson,
                     "A9",
                     booking,
                     is_return ? host::FieldValue(2) : host::FieldValue(),
                     is_return ? host::FieldValue(till) : host::FieldValue(),
                     is_return ? host::FieldValue(ref_receipt) : host::FieldValue(),
                     is_return ? host::FieldValue(1) : host::FieldValue(),
                     100000 + i,
                     number,
                     "EIGEN",
                     g.number,
                     rng.Range(1, positions),
                     cents(price * 0.48) * quantity,
                     value,
                     cents(value / 1.19),
                     reduced ? -5.0 * quantity : 0.0,
                     quantity,
                     b == branches ? host::FieldValue("CHF") : host::FieldValue()});
          n.sales_lines++;
        }
      }
    }
    // One commit per sales day.
    w.Commit();
  }
}

// Clock-in/clock-out pairs of the sales days: each member of staff works most weekdays and
// Saturdays at one of the branch's tills, an early or a late shift; a few pairs belong to persons
// the staff table does not know (temporary staff).
void BuildDemoWorkingTimes(SuiteWriter& w, const DemoOptions& opt,
                           const std::vector<std::pair<int64_t, int64_t>>& staff_of_branch,
                           DemoCounts& n) {
  // A generator of its own, derived from the seed by xor.
  Rng rng(opt.seed ^ 0x2E17A2E17A2E17AULL);
  FamilyWriter& out = w.Family("working_time_journal", {"id", "client_no", "date", "start_time",
                                                        "end_time", "till_no", "partner_no"});
  const int64_t today = opt.today.empty() ? Today() : ParseDay(opt.today);
  int64_t id = 0;
  auto zeit = [](int minuten) {
    return platform::FormatInt(minuten / 60, 2) + ":" + platform::FormatInt(minuten % 60, 2) +
           ":00";
  };
  for (int64_t day = today - opt.sales_days; day < today; ++day) {
    // The same weekday rule as the sales lines, so no shifts fall on Sundays.
    const int64_t weekday = ((day % 7) + 7 + 3) % 7;
    if (weekday == 6) continue;
    const std::string date = CivilFromDays(day);
    for (size_t bi = 0; bi < staff_of_branch.size(); ++bi) {
      const int b = static_cast<int>(bi) + 1;
      // The range of staff numbers that BuildDemoSuite gave this branch.
      const auto [first, last] = staff_of_branch[bi];
      for (int64_t s = first; s <= last; ++s) {
        // About 15 percent of the staff days have no pair.
        if (rng.Chance(15)) continue;  // a day off
        const bool early = rng.Chance(50);
        // An early shift starts between 08:00 and 08:30 and a late one between 12:00 and 12:30. It
        // lasts 6 to 8.5 hours, so a start of 12:20 can end at 20:50.
        const int start = (early ? 8 * 60 : 12 * 60) + static_cast<int>(rng.Range(0, 30));
        const int end = start + 6 * 60 + static_cast<int>(rng.Range(0, 150));
        // One of the branch's tills, numbered b*10+1 on, like the "tills" family.
        const int till = b * 10 + static_cast<int>(rng.Range(1, 2 + b % 3));
        // About 2 percent of the pairs get a partner number from 99000001 to 99000099, which no
        // staff row has; the rest get the staff member's 80000+s.
        const int64_t partner = rng.Chance(2) ? 99000000 + rng.Range(1, 99) : 80000 + s;
        out.Write({++id, 1, date, zeit(start), zeit(end), till, partner});
        n.working_times++;
      }
    }
    // One commit per day.
    w.Commit();
  }
}

// ---- the association's answers ----

// Main groups of the demo retailer; the association's categories are booked under "Schuhe".
constexpr std::pair<const char*, const char*> kMainGroups[] = {
    {"1", "Schuhe"}, {"2", "Textil"}, {"3", "Sport"}, {"4", "Accessoires"}, {"5", "Pflege"}};

// The associations with made-up numbers at the service (the real ones are the suite's data).
constexpr std::pair<int, const char*> kAssociations[] = {
    {10001, "ANWRSchuh"}, {10002, "ANWRGarantAustria"}, {10003, "ANWRGarantSwiss"},
    {10004, "Garant"},    {10005, "GarantSchweiz"},     {10006, "Goldkrone"},
    {10007, "REXOR"},     {10008, "SPORT2000"}};

// Three levels: genders, kinds of shoe, styles (parents before children, as the service sends).
struct DemoCategory {
  // level runs from 1 to 3, and parent is -1 for a top-level category.
  int level, id, parent;
  const char* name;
};
// Listed parents first, so each category's parent has already been read when the child is.
constexpr DemoCategory kRimCategories[] = {
    {1, 100, -1, "Damen"},           {2, 110, 100, "Halbschuhe"},    {3, 111, 110, "Pumps"},
    {3, 112, 110, "Ballerinas"},     {3, 113, 110, "Slipper"},       {2, 120, 100, "Stiefel"},
    {3, 121, 120, "Stiefeletten"},   {3, 122, 120, "Schaftstiefel"}, {2, 130, 100, "Sandalen"},
    {3, 131, 130, "Pantoletten"},    {1, 200, -1, "Herren"},         {2, 210, 200, "Schnürschuhe"},
    {3, 211, 210, "Business"},       {3, 212, 210, "Freizeit"},      {2, 220, 200, "Stiefel"},
    {3, 221, 220, "Boots"},          {2, 230, 200, "Sneaker"},       {3, 231, 230, "Low-Top"},
    {3, 232, 230, "High-Top"},       {1, 300, -1, "Kinder"},         {2, 310, 300, "Lauflerner"},
    {3, 311, 310, "Klett"},          {2, 320, 300, "Schulschuhe"},   {3, 321, 320, "Halbschuhe"},
    {1, 400, -1, "Sport & Outdoor"}, {2, 410, 400, "Wandern"},       {3, 411, 410, "Trekking"},
    {2, 420, 400, "Laufen"},         {3, 421, 420, "Straße"},        {3, 422, 420, "Gelände"},
};

// Made-up brands with a German description; one without ("NULL", as the service sends it).
constexpr std::pair<const char*, const char*> kRimBrands[] = {
    {"Laufwerk", "Sportschuhe für Straße und Bahn"},
    {"Bergpfad", "Wander- und Trekkingschuhe"},
    {"Stadtschritt", "Bequeme Schuhe für jeden Tag"},
    {"Kinderfuß", "Kinderschuhe mit Weitenmaß"},
    {"Wolkenleicht", "Leichte Sneaker"},
    {"Nordkap", "Gefütterte Winterstiefel"},
    {"Sohlenglück", "NULL"},
    {"Feldweg", "Robuste Freizeitschuhe"},
    {"Abendrot", "Festliche Damenschuhe & Pumps"},
    {"Kieselstein", "Sandalen und Pantoletten"},
};

// A text for an XML element: the five characters that XML reserves escaped.
std::string XmlText(std::string_view text) {
  // Escapes each reserved character on its own and copies every other byte unchanged: "Sport &
  // Outdoor" becomes "Sport &amp; Outdoor".
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A stored answer of the operation around the rows (the names without prefixes, as the import
// keeps them).
std::string RimAnswer(const std::string& operation, const std::string& rows) {
  // Wraps the rows in an envelope, a body, an operation "Response" element, an operation "Result"
  // element, a diffgram and a DocumentElement with an empty namespace. GetBrands yields
  // GetBrandsResponse and GetBrandsResult.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Envelope xmlns:soap=\"http://"
         "schemas.xmlsoap.org/soap/envelope/\"><Body><" +
         operation + "Response xmlns=\"http://rim.example.invalid/\"><" + operation +
         "Result><diffgram xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\">"
         "<DocumentElement xmlns=\"\">\n" +
         rows + "</DocumentElement></diffgram></" + operation + "Result></" + operation +
         "Response></Body></Envelope>\n";
}

// Makes the folder first and writes through SafeFile, and the text counts as written only after
// Commit.
void WriteRimFile(const std::filesystem::path& file, const std::string& text) {
  host::SystemFiles files;
  std::filesystem::create_directories(file.parent_path());
  host::SafeFile out(files, file);
  out.Write(text);
  out.Commit();
}

// The main groups and the association codes are written even without a folder for the answer
// files.
void BuildDemoRim(SuiteWriter& w, const DemoOptions& opt, DemoCounts& n) {
  FamilyWriter& main = w.Family("main_groups", {"key", "name"});
  for (const auto& [key, name] : kMainGroups) {
    main.Write({key, name});
    n.main_groups++;
  }
  // code_lists is not in kDataFamilies; OnExisting::kReplace is passed for its rows instead.
  FamilyWriter& codes = w.Family("code_lists", {"list", "code", "name"}, OnExisting::kReplace);
  for (const auto& [number, name] : kAssociations) codes.Write({"rim_association", number, name});
  w.Commit();
  // Without a folder, no answer files are written and no categories or brands are counted.
  if (opt.rim_folder.empty()) return;
  std::string rows;
  for (const DemoCategory& c : kRimCategories) {
    // One row per category. A top-level category has an empty parent element, and its name goes
    // through XmlText.
    rows += "<GetCategoriesList><level>" + std::to_string(c.level) + "</level><catID>" +
            std::to_string(c.id) + "</catID><catParentID>" +
            (c.parent < 0 ? std::string() : std::to_string(c.parent)) +
            "</catParentID><catNameDE>" + XmlText(c.name) +
            "</catNameDE><catPublic>true</catPublic><SymbolURL /><ImageURL />"
            "</GetCategoriesList>\n";
    n.rim_categories++;
  }
  WriteRimFile(opt.rim_folder / "Kategorien" / "Kategorien_ANWRSchuh.rim",
               RimAnswer("GetCategories", rows));
  rows.clear();
  // Brand ids run from 5001 to 5010, and the logo URL carries the same id. The "NULL" description
  // is written as that text.
  int id = 5000;
  for (const auto& [name, info] : kRimBrands) {
    ++id;
    rows += "<GetBrands><linID>" + std::to_string(id) + "</linID><linBrand>" + XmlText(name) +
            "</linBrand><linInfoDE>" + XmlText(info) +
            "</linInfoDE><linInfoEN /><linInfoFR />"
            "<linInfoIT /><linInfoNL /><LogoURL>https://rim.example.invalid/logo/" +
            std::to_string(id) + ".png</LogoURL></GetBrands>\n";
    n.rim_brands++;
  }
  WriteRimFile(opt.rim_folder / "Marken" / "Marken_ANWRSchuh.rim", RimAnswer("GetBrands", rows));
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::string>>> DemoRimConfigurations(
    const std::filesystem::path& rim_folder) {
  // The local folder each import reads from is the subfolder that BuildDemoRim writes that
  // import's file into.
  auto config = [&](const char* sub, const char* art) {
    return std::vector<std::string>{"LOKVERZEICHNIS=" + (rim_folder / sub).string(),
                                    "FTPZWISCHEN=",
                                    "RIMDATENLOKAL=J",
                                    std::string("IMPORTART=") + art,
                                    "VERBAND=ANWRSchuh",
                                    "HAUPTGRUPPE=1"};
  };
  // Categories read from "Kategorien" with import kind "K", brands from "Marken" with "M".
  return {{"RIMKATEGORIEN", config("Kategorien", "K")}, {"RIMMARKEN", config("Marken", "M")}};
}

std::vector<std::string> DemoMobileAppConfiguration() {
  // App 1 shows the German client, app 2 the Swiss one, app 3 both.
  return {"EXPORTINTERVALL=14",
          "EXPORTVERGLEICH=J",
          "EXPORTFILNEG=",
          "PASSWORT=",
          "LIZNRMAND=1-90001#1;2-90002#2;1-90001#3;2-90002#3",
          "FTPVERBINDUNG="};
}

// Weights the digits 3, 1, 3 from the right and appends the digit that brings the sum up to a
// multiple of ten. "12" gives 2*3 + 1 = 7 and becomes "123". A sum already divisible by ten gives
// 0 through the outer % 10. The input must be ASCII digits only.
std::string WithCheckDigit(const std::string& digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    int d = digits[digits.size() - 1 - i] - '0';
    sum += d * (i % 2 == 0 ? 3 : 1);
  }
  return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

namespace {

// What the web-shop export writes around the articles: two alternative three-level category
// systems with attributes, the producers' brands, remarks and logos (JPEG for producers, PNG with
// transparency for brands), and three supplier catalogues with a catalogue article per five
// articles (every other one linked to its article), their sizes and attributes. Drawn apart from
// the rest, so the other families stay as they are.
void BuildDemoCatalogues(SuiteWriter& w, const DemoOptions& opt, int64_t total, int suppliers,
                         const std::vector<uint8_t>& positions_of, DemoCounts& n) {
  // A generator of its own, derived from the seed.
  Rng rng(opt.seed * 6151 + 29);
  FamilyWriter& systems =
      w.Family("goods_group_systems", {"key", "name", "hierarchy_name", "pattern", "is_default"});
  // Two extra systems beside "EIGEN" and "SHOP", neither the default.
  systems.Write({"ONLINE", "Onlineshop-Kategorien", "Bereich/Art/Form", "112233", 0});
  systems.Write(
      {"MARKT", "Marktplatz-Kategorien", "Abteilung/Kategorie/Unterkategorie", "112233", 0});
  FamilyWriter& group =
      w.Family("goods_groups", {"system_key", "number", "text", "hierarchy_text"});
  FamilyWriter& gga = w.Family("goods_group_attributes", {"system_key", "number", "attribute_id",
                                                          "value", "name", "is_free"});
  static constexpr std::array<const char*, 3> kBereiche = {"Damen", "Herren", "Kinder"};
  static constexpr std::array<const char*, 3> kArten = {"Schuhe", "Stiefel", "Sandalen"};
  static constexpr std::array<const char*, 3> kFormen = {"klassisch", "sportlich", "elegant"};
  // Three levels per system. Areas "10", "20" and "30", each with kinds like "1010", and each kind
  // with forms like "101010". That makes 3, 9 and 27 groups per system, and only the first level
  // gets a hierarchy text.
  for (const char* system : {"ONLINE", "MARKT"}) {
    for (int a = 1; a <= 3; ++a) {
      const std::string l1 = std::to_string(a) + "0";
      group.Write({system, l1, kBereiche[static_cast<size_t>(a - 1)], "Bereich"});
      for (int b = 1; b <= 3; ++b) {
        const std::string l2 = l1 + std::to_string(b) + "0";
        group.Write({system, l2,
                     std::string(kBereiche[static_cast<size_t>(a - 1)]) + " " +
                         kArten[static_cast<size_t>(b - 1)],
                     host::FieldValue()});
        // Each second-level group gets a drawn MATERIAL and a free-text PFLEGE attribute.
        gga.Write({system, l2, "MATERIAL", rng.Chance(50) ? "Leder" : "Textil", "", 0});
        gga.Write({system, l2, "PFLEGE", "", "Pflegehinweis", 1});
        for (int c = 1; c <= 3; ++c) {
          const std::string l3 = l2 + std::to_string(c) + "0";
          group.Write({system, l3, kFormen[static_cast<size_t>(c - 1)], host::FieldValue()});
        }
      }
    }
  }
  FamilyWriter& pb = w.Family("producer_brands", {"producer_partner_no", "brand_id"});
  FamilyWriter& remark =
      w.Family("remarks", {"owner_kind", "owner_id", "remark_kind", "text", "format"});
  for (int s = 0; s < suppliers; ++s) {
    const int64_t producer = 70001 + s;
    // Producer s gets brands 1 + s%8 and 1 + (s+3)%8: supplier 6 gets brands 7 and 2.
    const int64_t first = 1 + s % static_cast<int>(kBrands.size());
    const int64_t second = 1 + (s + 3) % static_cast<int>(kBrands.size());
    pb.Write({producer, first});
    if (second != first) pb.Write({producer, second});
    // Every second producer and every brand get a remark, plain text for producers and HTML for
    // brands.
    if (s % 2 == 0) {
      remark.Write({"PRODUCER", producer, 1,
                    std::string(kSupplierNames[static_cast<size_t>(s)]) +
                        " fertigt seit Jahrzehnten Schuhe.\n\nQualität & Handarbeit.",
                    "T"});
    }
  }
  for (size_t b = 0; b < kBrands.size(); ++b) {
    remark.Write({"BRAND", static_cast<int64_t>(b + 1), 1,
                  std::string("<p>") + kBrands[b] + " &amp; Freunde</p><p>Seit 1990</p>", "H"});
  }
  // Logos only with a picture folder. An existing file is reused, and its drawing function is not
  // called.
  if (!opt.picture_folder.empty()) {
    const std::filesystem::path folder = opt.picture_folder / "logos";
    std::filesystem::create_directories(folder);
    FamilyWriter& logo = w.Family(
        "logos", {"id", "owner_kind", "owner_id", "picture_kind", "description", "image_file"});
    auto datei = [&](const std::string& name, auto&& malen) {
      const std::filesystem::path path = folder / name;
      if (!std::filesystem::exists(path)) {
        const std::string bytes = malen();
        std::ofstream f(path, std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!f.flush()) throw std::runtime_error("cannot write " + path.string());
      }
      return path.string();
    };
    int64_t id = 0;
    for (int s = 0; s < suppliers; ++s) {
      // Producers get 240x120 JPEGs with variant s % 6, and brands get 200x80 PNGs whose left half
      // is transparent. Both are recorded in "logos" with a running id.
      const std::string file = datei("hersteller" + std::to_string(s + 1) + ".jpg",
                                     [&] { return MakeDemoPicture(240, 120, s % 6); });
      logo.Write({++id, "HERST", 70001 + s, "LOGO", "Logo", file});
      n.logos++;
    }
    for (size_t b = 0; b < kBrands.size(); ++b) {
      const std::string file = datei("marke" + std::to_string(b + 1) + ".png",
                                     [&] { return MakeDemoLogo(200, 80, static_cast<int>(b)); });
      logo.Write({++id, "MARKE", static_cast<int64_t>(b + 1), "LOGO", host::FieldValue(), file});
      n.logos++;
    }
  }
  FamilyWriter& cat = w.Family("catalogues", {"client_no", "catalogue_no", "distributor_partner_no",
                                              "name", "season", "order_deadline", "last_modified"});
  // The distributors 70001 to 70003 exist because there are always at least six suppliers. The
  // third catalogue has no season and no deadline.
  cat.Write({1, 1, 70001, "Frühjahr/Sommer 2026", "FS26", "2026-02-15", "2026-01-10"});
  cat.Write({1, 2, 70002, "Herbst/Winter 2026", "HW26", "2026-07-31", "2026-05-02"});
  cat.Write({1, 3, 70003, "Nachorder", host::FieldValue(), host::FieldValue(), "2026-03-01"});
  n.catalogues += 3;
  FamilyWriter& art =
      w.Family("catalogue_articles",
               {"id", "client_no", "catalogue_no", "linked_article_id", "model_name",
                "last_order_date", "season", "supplier_partner_no", "supplier_article_no",
                "producer_partner_no", "producer_article_no", "ausf_id", "product_id"});
  FamilyWriter& size =
      w.Family("catalogue_article_sizes",
               {"catalogue_article_id", "position", "short_label", "long_label", "gtin",
                "purchase_net", "purchase_currency", "retail", "retail_currency"});
  FamilyWriter& attr = w.Family("catalogue_article_attributes",
                                {"catalogue_article_id", "seq", "attribute_id", "value"});
  // One catalogue article per five articles: catalogue article j belongs to article 5j and has id
  // 900000+j. It goes to catalogue 1 + j%3, and only every other one is linked to its article.
  for (int64_t i = 0, j = 0; i < total; i += 5, ++j) {
    const int64_t id = 900000 + j;
    const int64_t catalogue = 1 + j % 3;
    const int64_t supplier = 70001 + rng.Range(0, suppliers - 1);
    const std::string model =
        std::string(kArten[static_cast<size_t>(j % 3)]) + " Modell " + std::to_string(j + 1);
    // Catalogue 3 has no last order date. Only catalogue 1 gets season "FS26", the others "HW26",
    // and supplier and producer are the same partner.
    art.Write({id, 1, catalogue,
               j % 2 == 0 ? host::FieldValue(int64_t{100000 + i}) : host::FieldValue(), model,
               catalogue == 3 ? host::FieldValue() : host::FieldValue("2026-04-30"),
               catalogue == 1 ? "FS26" : "HW26", supplier, "K" + std::to_string(10000 + j),
               supplier, "H-" + std::to_string(20000 + j), "A" + std::to_string(j % 4 + 1),
               "1-" + std::to_string(900000 + j) + "-0"});
    n.catalogue_articles++;
    // The article's size count held between 3 and 6: a size-free article gets 3 and a women's
    // article with 8 sizes gets 6.
    const int positions = std::max(3, std::min<int>(6, positions_of[static_cast<size_t>(i)]));
    const double retail = static_cast<double>(rng.Range(39, 149)) + 0.95;
    for (int p = 1; p <= positions; ++p) {
      // "41", j+1 in seven digits and the position in three make twelve digits, and the check
      // digit makes thirteen.
      std::string digits = "41" + platform::FormatInt(j + 1, 7);
      platform::AppendInt(digits, p, 3);
      // Every seventh catalogue article has no GTIN on its last size.
      const bool gtin = !(j % 7 == 0 && p == positions);
      // Labels count from 36 ("36" and "36 EU"). The net purchase price is 45 percent of retail
      // rounded to cents, and only catalogue 3 names a retail currency.
      size.Write({id, p, std::to_string(35 + p), std::to_string(35 + p) + " EU",
                  gtin ? host::FieldValue(WithCheckDigit(digits)) : host::FieldValue(),
                  std::round(retail * 45.0) / 100.0, "EUR", retail,
                  catalogue == 3 ? host::FieldValue("CHF") : host::FieldValue()});
    }
    attr.Write({id, 1, "FARBE", rng.Pick(kColours)});
    // Every fourth catalogue article has an empty MATERIAL.
    attr.Write({id, 2, "MATERIAL", j % 4 == 0 ? host::FieldValue() : host::FieldValue("Leder")});
  }
  w.Commit();
}

}  // namespace

DemoCounts BuildDemoSuite(host::SuiteAdmin& suite, const DemoOptions& opt) {
  // The limit keeps article numbers at "1" plus eight digits.
  if (opt.articles < 1 || opt.articles > 9999999)
    throw std::invalid_argument("the scale must be from 1 to 9999999 articles");
  if (opt.sales_days < 0 || opt.sales_days > 3660)
    throw std::invalid_argument("the days of sales must be from 0 to 3660");
  // The master generator. Every draw in BuildDemoSuite and in BuildDemoExtras comes from it, in
  // order.
  Rng rng(opt.seed);
  DemoCounts n;
  const int64_t total = opt.articles;
  // One more branch per 4000 articles, from 3 to at most 60: 1 article gives 3, 100000 give 28,
  // 300000 give 60.
  const int branches = static_cast<int>(std::clamp<int64_t>(total / 4000 + 3, 3, 60));
  // One more supplier per 500 articles, from 6 to at most 24: 1000 articles give 8, and 9000 or
  // more give 24.
  const int suppliers = static_cast<int>(std::clamp<int64_t>(total / 500 + 6, 6, 24));
  auto w = suite.BeginWrite();

  // Clears every demo family before anything is written, so no rows of an earlier build remain in
  // them.
  for (const char* f : kDataFamilies) w->Clear(f);
  w->Family(
       "program_context",
       {"context_text", "program_title", "client_no", "client_code", "customer_name", "customer_id",
        "currency_code", "default_currency_code", "home_currency_code", "default_tax_country",
        "terminal_id", "session_suffix", "booking_stamp", "app_count", "picture_extension"})
      .Write({"VELA", "Schuhhaus Demo GmbH", 1, "01", "Schuhhaus Demo GmbH", "K0815", "", "EUR",
              "EUR", "DE", "WS01", "WS01", "ADMIN", 3, ".jpg"});
  // Two clients with partner numbers 90001 and 90002. Client 2 owns the last branch.
  FamilyWriter& client = w->Family("clients", {"client_no", "partner_no", "code", "name"});
  client.Write({1, 90001, "01", "Schuhhaus Demo GmbH"});
  client.Write({2, 90002, "02", "Schuhhaus Demo Schweiz AG"});
  // The Swiss client's branch sells in francs: the rates into euros.
  FamilyWriter& rates = w->Family("currency_rates", {"currency_code", "valid_from", "rate"});
  rates.Write({"CHF", "2024-01-01", 1.0412});
  rates.Write({"CHF", "2026-01-01", 1.0675});
  FamilyWriter& param = w->Family("system_parameters", {"key", "type", "value"});
  param.Write({"MDEPREIA", "bool", "1"});
  param.Write({"MDEFILA", "bool", "1"});
  param.Write({"MDESENDL", "bool", "0"});
  param.Write({"MDEBEPRV", "bool", "0"});
  param.Write({"VKNNRLEN", "int", "4"});
  FamilyWriter& vat = w->Family("vat_rates", {"country", "vat_code", "valid_from", "rate"});
  vat.Write({"DE", 1, "2007-01-01", 19.0});
  vat.Write({"DE", 2, "2007-01-01", 7.0});
  FamilyWriter& systems =
      w->Family("goods_group_systems", {"key", "name", "hierarchy_name", "pattern", "is_default"});
  // "EIGEN" is the default system and carries the goods groups, size levels and plan groups.
  systems.Write({"EIGEN", "Eigenes Warengruppensystem", "Sortiment", "112233", 1});
  // The shop's own categories, an alternative system the articles are assigned to.
  systems.Write({"SHOP", "Shop-Kategorien", "Shop", "1122", 0});

  FamilyWriter& addr =
      w->Family("addresses", {"id", "name_1", "name_2", "street", "house_no", "postcode", "city",
                              "country_code", "phone", "email"});
  FamilyWriter& branch = w->Family("branches", {"branch_no", "name", "client_no", "address_id",
                                                "gln", "tax_country", "group_name"});
  FamilyWriter& staff =
      w->Family("staff", {"partner_no", "client_no", "staff_no", "surname", "first_name"});
  // Staff numbers run across all branches, and their last value is the number of staff that the
  // sales lines draw from.
  int64_t staff_no = 0;
  std::vector<std::pair<int64_t, int64_t>> staff_of_branch;  // first and last staff number
  for (int b = 1; b <= branches; ++b) {
    // Beyond 24 branches the towns repeat, and the name gets a number: branch 25 becomes the first
    // town with " 2".
    const Town& town = kTowns[static_cast<size_t>(b - 1) % kTowns.size()];
    std::string name = "Filiale " + std::string(town.city) +
                       (b > static_cast<int>(kTowns.size())
                            ? " " + std::to_string((b - 1) / static_cast<int>(kTowns.size()) + 1)
                            : std::string());
    // "439999" and the branch in six digits, plus the check digit, give a 13-digit GLN.
    const std::string gln = "439999" + platform::FormatInt(b, 6);
    addr.Write({b, "Schuhhaus Demo", name, rng.Pick(kStreets), std::to_string(rng.Range(1, 120)),
                town.postcode, town.city, "DE",
                "+49 " + std::to_string(rng.Range(200, 999)) + " " +
                    std::to_string(rng.Range(100000, 999999)),
                "filiale" + std::to_string(b) + "@example.invalid"});
    // The last branch is the Swiss client's.
    branch.Write({b, name, b == branches ? 2 : 1, b, WithCheckDigit(gln), "DE",
                  b % 3 == 0 ? "Einkaufszentrum" : "Innenstadt"});
    // The last branch is written for client 2, the others for client 1, and every third branch is
    // in a shopping centre.
    ++n.branches;
    // Two to five staff per branch, with partner number 80000+staff_no. The first and last numbers
    // are kept for the working times.
    int members = static_cast<int>(rng.Range(2, 5));
    staff_of_branch.emplace_back(staff_no + 1, staff_no + members);
    for (int m = 0; m < members; ++m) {
      ++staff_no;
      staff.Write({80000 + staff_no, 1, staff_no, rng.Pick(kSurnames), rng.Pick(kFirstNames)});
      ++n.staff;
    }
  }
  // The tills of each branch, as the sales lines use them: two to four, numbered b*10+1 on.
  FamilyWriter& till = w->Family("tills", {"till_no", "name", "branch_no"});
  // 2 + b%3 tills per branch, numbered b*10+1 on.
  for (int b = 1; b <= branches; ++b) {
    for (int k = 1; k <= 2 + b % 3; ++k) {
      till.Write({b * 10 + k, "Kasse " + std::to_string(k), b});
      n.tills++;
    }
  }

  FamilyWriter& partner =
      w->Family("business_partners", {"partner_no", "client_no", "short_no", "name", "address_id",
                                      "iln", "roles", "gpsr_address_id"});
  // Supplier s is partner 70001+s with address 1000+s.
  for (int s = 0; s < suppliers; ++s) {
    int64_t address_id = 1000 + s;
    const char* street = rng.Pick(kStreets);
    const std::string house_no = std::to_string(rng.Range(1, 80));
    const Town& town = kTowns[static_cast<size_t>(rng.Range(0, kTowns.size() - 1))];
    // The producers' contact data, and for every third one a product-safety contact of its own
    // (every third other one names its own address as that contact).
    addr.Write({address_id, kSupplierNames[static_cast<size_t>(s)], std::nullopt, street, house_no,
                town.postcode, town.city, "DE", "+49 6331 " + std::to_string(1000 + s),
                "info" + std::to_string(s + 1) + "@lieferant.example.invalid"});
    host::FieldValue gpsr;
    // s%3 == 0 gets a separate product-safety address 2000+s, s%3 == 1 names its own address, and
    // s%3 == 2 leaves the field empty.
    if (s % 3 == 0) {
      addr.Write({2000 + s, "Produktsicherheit", kSupplierNames[static_cast<size_t>(s)], "Prüfweg",
                  std::to_string(s + 1), "10115", "Berlin", "DE", std::nullopt,
                  "gpsr" + std::to_string(s + 1) + "@lieferant.example.invalid"});
      gpsr = int64_t{2000 + s};
    } else if (s % 3 == 1) {
      gpsr = address_id;
    }
    // "400100" and s+1 in six digits, plus the check digit.
    const std::string iln = "400100" + platform::FormatInt(s + 1, 6);
    partner.Write({70001 + s, 1, 101 + s, kSupplierNames[static_cast<size_t>(s)], address_id,
                   WithCheckDigit(iln), "supplier,producer", gpsr});
    ++n.suppliers;
  }

  FamilyWriter& group = w->Family("goods_groups", {"system_key", "number", "text"});
  // The hierarchy levels of pattern "112233" above the groups: "11" Damen, "1101" Damen Pumps.
  static constexpr std::pair<const char*, const char*> kStufen[] = {
      {"11", "Damen"},  {"12", "Herren"},      {"13", "Kinder"}, {"14", "Sport"},    {"15", "Haus"},
      {"16", "Pflege"}, {"17", "Accessoires"}, {"18", "Textil"}, {"19", "Sonstiges"}};
  // Each top and middle level is written once, before the full numbers. "110100" adds "11" Damen
  // and "1101" Damen Pumps. "520100" adds "52", which kStufen lacks, so it is named "Sortiment".
  std::set<std::string> stufen;
  for (const auto& g : kGroups) {
    const std::string zwei = std::string(g.number).substr(0, 2);
    const std::string vier = std::string(g.number).substr(0, 4);
    if (stufen.insert(zwei).second) {
      const char* text = "Sortiment";
      for (const auto& [nr, t] : kStufen)
        if (zwei == nr) text = t;
      group.Write({"EIGEN", zwei, text});
    }
    if (stufen.insert(vier).second) group.Write({"EIGEN", vier, g.text});
  }
  for (const auto& g : kGroups) group.Write({"EIGEN", g.number, g.text});
  // The shop categories are written as groups of the "SHOP" system.
  for (const auto& c : kShopCategories) group.Write({"SHOP", c.first, c.second});

  FamilyWriter& run = w->Family("size_runs", {"id", "text"});
  FamilyWriter& pos = w->Family("size_run_positions", {"size_run_id", "position", "size_number",
                                                       "short_label", "long_label"});
  for (const auto& r : kRuns) {
    run.Write({r.id, r.text});
    // A run without sizes gets one position with size 0 and label "XXX". Other runs get one
    // position per size, numbered from 1.
    if (r.first_size == 0) {
      pos.Write({r.id, 1, 0, "XXX", "XXX"});
      continue;
    }
    for (int size = r.first_size; size <= r.last_size; ++size) {
      std::string label = std::to_string(size);
      pos.Write({r.id, size - r.first_size + 1, size, label, label});
    }
  }
  // Everything but the articles is committed before the article batches start.
  w->Commit();

  FamilyWriter& art = w->Family(
      "articles", {"id", "client_no", "article_number", "type_code", "description", "short_text",
                   "goods_group_no", "size_run_id", "supplier_partner_no", "supplier_article_no",
                   "order_no", "vat_code", "season_no", "age_season_no", "standard_code",
                   "brand_id", "flyer_code", "variant_1_id"});
  FamilyWriter& feat = w->Family("article_features", {"article_id", "slot", "feature_id", "value"});
  FamilyWriter& bar = w->Family("barcodes", {"article_id", "size_position", "seq", "kind", "code"});
  FamilyWriter& stock = w->Family("stock", {"article_id", "branch_no", "size_position",
                                            "stock_kind", "quantity", "purchase_value"});
  FamilyWriter& price =
      w->Family("prices", {"article_id", "branch_no", "price_kind", "first_position",
                           "last_position", "amount", "currency_code"});
  FamilyWriter& ggp = w->Family("goods_group_prices",
                                {"id", "goods_group_no", "article_id", "retail_price", "text"});

  constexpr int64_t kBatch = 20000;
  // The first article id of each goods group. 0 means none yet, which is safe because ids start at
  // 100000.
  std::vector<int64_t> first_of_group(kGroups.size(), 0);
  // Each article's goods group and season, for the limit planning's data.
  std::vector<DemoPlanArtikel> plan(static_cast<size_t>(total));
  // Each article's goods group, for the sales lines.
  std::vector<uint8_t> group_of(opt.sales_days > 0 ? static_cast<size_t>(total) : 0);
  // Each article's number of size positions, for the web-shop item's families.
  std::vector<uint8_t> positions_of(static_cast<size_t>(total));
  // Each batch of 20000 articles is committed, and progress is reported after it with the count
  // done.
  for (int64_t done = 0; done < total;) {
    int64_t end = std::min(total, done + kBatch);
    for (int64_t i = done; i < end; ++i) {
      const int64_t id = 100000 + i;
      // The group index is below 16, so it fits the uint8_t stored in plan and group_of.
      const size_t gi = static_cast<size_t>(rng.Range(0, kGroups.size() - 1));
      const Group& g = kGroups[gi];
      const Run& r = RunById(g.size_run);
      // Keeps the lowest article id of each goods group for its collective price row later.
      if (first_of_group[gi] == 0) first_of_group[gi] = id;
      if (!group_of.empty()) group_of[static_cast<size_t>(i)] = static_cast<uint8_t>(gi);
      // The same size count as the run's positions: 8 for "101", 1 for "000".
      const int positions = r.first_size == 0 ? 1 : r.last_size - r.first_size + 1;
      positions_of[static_cast<size_t>(i)] = static_cast<uint8_t>(positions);
      const int64_t supplier = 70001 + rng.Range(0, suppliers - 1);
      // Mostly normal articles; some of the types that terminal exports leave out.
      static constexpr std::array<const char*, 10> kTypes = {"1", "1", "1", "1", "1",
                                                             "1", "5", "6", "9", "3"};
      // Six of the ten entries are "1", so about 60 percent are normal articles.
      const char* type = rng.Pick(kTypes);
      std::string colour = rng.Pick(kColours), material = rng.Pick(kMaterials);
      std::string text = std::string(g.text) + " " + material + " " + colour;
      // "1" and i+1 in eight digits. The other helpers rebuild this number from the index the same
      // way.
      const std::string number = "1" + platform::FormatInt(i + 1, 8);
      // Drawn in the order the record lists them.
      const std::string lief_nr =
          "L" + std::to_string(supplier % 100) + "-" + std::to_string(rng.Range(1000, 9999));
      const std::string bestell_nr = "B-" + std::to_string(rng.Range(10000, 99999));
      // Seasons 1 to 8, also recorded in plan for the planning data.
      const int64_t saison = rng.Range(1, 8);
      // The short text is the description cut to at most 20 bytes. The index-based fields cycle:
      // age season 21 to 24, standard code 0 to 2 and brand 1 to 8. A flyer code appears on every
      // seventh article and a variant on every fifth.
      art.Write(
          {id, 1, number, type, text, text.substr(0, std::min<size_t>(text.size(), 20)), g.number,
           r.id, supplier, lief_nr, bestell_nr, 1, saison,
           // The web-shop item's fields, from the index: the draws stay as they were.
           21 + i % 4, i % 3, 1 + i % static_cast<int64_t>(std::size(kBrands)),
           i % 7 == 0 ? host::FieldValue("0012") : host::FieldValue(),
           i % 5 == 0 ? host::FieldValue("W" + std::to_string(1 + i % 3)) : host::FieldValue()});
      // The group and season of this article, indexed by i for BuildDemoPlanning.
      plan[static_cast<size_t>(i)] = {static_cast<uint8_t>(gi), static_cast<uint8_t>(saison)};
      feat.Write({id, 1, "FARBE", colour});
      feat.Write({id, 2, "MATERIAL", material});
      n.articles++;

      // EAN-13 per size: German prefix 40, then a running number unique per article and size.
      for (int p = 1; p <= positions; ++p) {
        // "40", i+1 in seven digits and the position in three: article 100000 size 2 gives
        // "400000001002", and its check digit 9 makes "4000000010029".
        std::string digits = "40" + platform::FormatInt(i + 1, 7);
        platform::AppendInt(digits, p, 3);
        bar.Write({id, p, 1, "EAN", WithCheckDigit(digits)});
        n.barcodes++;
      }

      // Stock in a few branches on some sizes; about a fifth of the articles have none.
      if (!rng.Chance(20)) {
        // About 80 percent of the articles have stock, in one to three branches in a row from a
        // drawn start. A multi-size article has each size stocked with 40 percent chance; a
        // single-size article always has stock.
        int in_branches = static_cast<int>(rng.Range(1, std::min(3, branches)));
        int start = static_cast<int>(rng.Range(1, branches));
        for (int k = 0; k < in_branches; ++k) {
          // Wraps past the last branch: with 3 branches and start 3, the next one is branch 1.
          int b = (start + k - 1) % branches + 1;
          for (int p = 1; p <= positions; ++p) {
            if (positions > 1 && !rng.Chance(40)) continue;
            int64_t qty = rng.Range(1, 6);
            // The purchase value is the quantity times 15 to 90 euros.
            stock.Write({id, b, p, 1, qty, static_cast<double>(qty * rng.Range(15, 90))});
            n.stock++;
          }
        }
      }

      // Company-wide retail price, larger sizes sometimes dearer, and the calculated price.
      int64_t euros = rng.Range(g.min_price, g.max_price);
      // More than four sizes and a 30 percent draw split the retail price: with 8 sizes, positions
      // 1 to 6 get the price and 7 to 8 get 5 euros more.
      if (positions > 4 && rng.Chance(30)) {
        int split = positions - 2;
        price.Write({id, 0, "retail", 1, split, Price(euros), "EUR"});
        price.Write({id, 0, "retail", split + 1, positions, Price(euros + 5), "EUR"});
        n.prices += 2;
      } else {
        price.Write({id, 0, "retail", 1, positions, Price(euros), "EUR"});
        n.prices++;
      }
      // The calculated price is 1 to a tenth of the euros below retail when euros exceed 10: 59
      // euros take off 1 to 5.
      price.Write({id, 0, "calc", 1, positions,
                   Price(euros > 10 ? euros - rng.Range(1, euros / 10) : euros), "EUR"});
      n.prices++;
      // The net purchase price, about half the retail price (no draw, so the rest stays).
      price.Write(
          {id, 0, "purchase_net", 1, positions, std::round(Price(euros) * 48.0) / 100.0, "EUR"});
      // The net purchase price is 48 percent of the retail price, rounded to cents.
      n.prices++;
      // About 5 percent of the articles get a branch retail price 5 euros below the company's.
      if (rng.Chance(5)) {  // a branch with a price of its own
        price.Write({id, rng.Range(1, branches), "retail", 1, positions,
                     Price(euros > 10 ? euros - 5 : euros), "EUR"});
        n.prices++;
      }
    }
    w->Commit();
    done = end;
    if (opt.progress) opt.progress(done, total);
  }

  // One collective article per goods group that has articles.
  int64_t ggp_id = 0;
  // A group without articles keeps 0 and is skipped. The others get one collective price at their
  // minimum price, tied to their first article.
  for (size_t gi = 0; gi < kGroups.size(); ++gi) {
    if (first_of_group[gi] == 0) continue;
    ++ggp_id;
    ggp.Write({ggp_id, kGroups[gi].number, first_of_group[gi], Price(kGroups[gi].min_price),
               std::string(kGroups[gi].text) + " Sammelpreis"});
    n.goods_group_prices++;
  }
  w->Commit();
  // BuildDemoExtras must run right after the master loop because it continues the master
  // generator. The other helpers seed their own generators, so their draws do not depend on this
  // order.
  BuildDemoExtras(*w, opt, rng, total, n);
  BuildDemoShop(*w, opt, total, suppliers, n);
  BuildDemoImports(*w, opt, total, n);
  BuildDemoItem(*w, opt, total, branches, positions_of, n);
  BuildDemoPlanning(*w, opt, branches, plan, n);
  BuildDemoDocuments(*w, opt, total, branches, positions_of, n);
  // Sales and working times are written only when sales days are asked for; group_of is filled
  // only in that case.
  if (opt.sales_days > 0) {
    BuildDemoSales(*w, opt, total, branches, staff_no, group_of, n);
    BuildDemoWorkingTimes(*w, opt, staff_of_branch, n);
  }
  BuildDemoRim(*w, opt, n);
  // Some families are written by more than one step, among them seasons, goods_groups, prices,
  // stock, labels, remarks, foreign_numbers, business_partners and article_attributes. Each step
  // adds to what the earlier ones wrote.
  BuildDemoCatalogues(*w, opt, total, suppliers, positions_of, n);
  // A final commit, after which the counts of everything written are returned.
  w->Commit();
  return n;
}

}  // namespace vela::tools
