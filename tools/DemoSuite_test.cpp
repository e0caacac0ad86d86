#include "tools/DemoSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "generators/association/RimImport.h"
#include "host/Documents.h"
#include "host/OpenDefaultSuite.h"
#include "host/Pictures.h"
#include "host/Tables.h"
#include "host/testing/TempSuite.h"

namespace vela::tools {
namespace {

std::string Text(const host::FieldValue& v) {
  const auto& x = v.Get();
  if (std::holds_alternative<int64_t>(x)) return std::to_string(std::get<int64_t>(x));
  if (std::holds_alternative<double>(x)) return std::to_string(std::get<double>(x));
  if (std::holds_alternative<std::string>(x)) return std::get<std::string>(x);
  return "NULL";
}

// Every record of every family, in order, as text: equal dumps mean equal suites.
std::string Dump(host::SuiteAdmin& admin) {
  std::string out;
  for (const auto& f : admin.Families()) {
    out += "#" + f.name + "\n";
    admin.ReadFamily(f.name, [&](std::span<const host::FieldValue> rec) {
      for (const auto& v : rec) out += Text(v) + "|";
      out += "\n";
    });
  }
  return out;
}

// Every record of a reader.
template <class Rec>
std::vector<Rec> All(std::unique_ptr<host::Reader<Rec>> rd) {
  std::vector<Rec> out;
  rd->Open();
  for (bool ok = rd->First(); ok; ok = rd->Next()) out.push_back(rd->Current());
  return out;
}

TEST(DemoSuite, SameSeedAndScaleGiveTheSameSuite) {
  testing::TempDir dir;
  auto a = host::OpenDefaultSuite(dir.path() / "a");
  auto b = host::OpenDefaultSuite(dir.path() / "b");
  auto c = host::OpenDefaultSuite(dir.path() / "c");
  DemoOptions opt;
  opt.articles = 500;
  opt.seed = 42;
  opt.today = "2026-03-01";
  BuildDemoSuite(a->Admin(), opt);
  BuildDemoSuite(b->Admin(), opt);
  BuildDemoSuite(b->Admin(), opt);  // building again replaces, never adds
  opt.seed = 43;
  BuildDemoSuite(c->Admin(), opt);
  std::string da = Dump(a->Admin());
  EXPECT_EQ(da, Dump(b->Admin()));
  EXPECT_NE(da, Dump(c->Admin()));
}

TEST(DemoSuite, SalesLinesLeaveTheRestOfTheSuiteAsItIs) {
  testing::TempDir dir;
  auto a = host::OpenDefaultSuite(dir.path() / "a");
  auto b = host::OpenDefaultSuite(dir.path() / "b");
  DemoOptions opt;
  opt.articles = 300;
  opt.today = "2026-03-01";
  BuildDemoSuite(a->Admin(), opt);
  opt.sales_days = 3;
  DemoCounts n = BuildDemoSuite(b->Admin(), opt);
  EXPECT_EQ(b->Admin().Count("sales_journal"), n.sales_lines);
  // Three branches, three working days, at least nine receipts (of a dozen on average) a day
  // each.
  EXPECT_GT(n.sales_lines, 3 * 3 * 9);
  EXPECT_EQ(b->Admin().Count("cancelled_receipts"), n.cancelled_receipts);
  EXPECT_EQ(b->Admin().Count("working_time_journal"), n.working_times);
  EXPECT_GT(n.working_times, 3 * 2);
  EXPECT_EQ(b->Admin().Count("tills"), n.tills);
  auto without_sales = [](host::SuiteAdmin& admin) {
    std::string d = Dump(admin);
    const auto cut = [&](const std::string& from, const std::string& to) {
      d = d.substr(0, d.find(from)) + d.substr(d.find(to));
    };
    cut("#sales_journal", "#shipment_lines");
    cut("#cancelled_receipts", "#clients");
    // The working times are made for the days of sales; they are the dump's last family.
    d = d.substr(0, d.find("#working_time_journal"));
    return d;
  };
  EXPECT_EQ(without_sales(a->Admin()), without_sales(b->Admin()));

  // The lines lie on the three days before the suite's day, in date order, and refer to the
  // suite's articles and branches; returns refer to a receipt of their till.
  auto lines = All(b->Data().SalesJournal());
  ASSERT_EQ(static_cast<int64_t>(lines.size()), n.sales_lines);
  EXPECT_EQ(lines.front().date, "2026-02-26");
  EXPECT_EQ(lines.back().date, "2026-02-28");
  std::set<int64_t> articles;
  for (const auto& x : All(b->Data().Articles())) articles.insert(x.id);
  int returns = 0;
  for (const auto& l : lines) {
    ASSERT_TRUE(articles.count(l.article_id)) << l.id;
    ASSERT_GE(l.branch_no, 1);
    ASSERT_LE(l.branch_no, 3);
    ASSERT_EQ(l.till_no / 10, l.branch_no);
    ASSERT_TRUE(l.time >= "09:00:00" && l.time < "20:00:00") << l.time;
    if (l.quantity < 0) {
      ++returns;
      EXPECT_EQ(l.reference_kind, 2);
      EXPECT_EQ(l.ref_till_no, l.till_no);
      EXPECT_LT(l.sales_value, 0);
    }
  }
  EXPECT_GT(returns, 0);
}

TEST(DemoSuite, DataIsConsistent) {
  testing::TempDir dir;
  auto suite = host::OpenDefaultSuite(dir.path() / "home");
  DemoOptions opt;
  opt.articles = 1500;
  opt.today = "2026-03-01";
  opt.picture_folder = dir.path() / "pictures";
  int64_t last_progress = 0;
  opt.progress = [&](int64_t done, int64_t total) {
    EXPECT_EQ(total, 1500);
    EXPECT_GT(done, last_progress);
    last_progress = done;
  };
  DemoCounts n = BuildDemoSuite(suite->Admin(), opt);
  EXPECT_EQ(last_progress, 1500);
  EXPECT_EQ(n.articles, 1500);
  EXPECT_EQ(n.sales_lines, 0);
  EXPECT_EQ(suite->Admin().Count("sales_journal"), 0);
  host::Tables& tables = suite->Data();

  // Every bar code is a valid, unique EAN-13 and every GLN is valid.
  std::set<std::string> codes;
  for (const auto& b : All(tables.Barcodes())) {
    ASSERT_TRUE(host::EanCheck(b.code)) << b.code;
    ASSERT_EQ(b.code.size(), 13u);
    codes.insert(b.code);
  }
  EXPECT_EQ(static_cast<int64_t>(codes.size()), n.barcodes);
  EXPECT_EQ(suite->Admin().Count("barcodes"), n.barcodes);
  for (const auto& b : All(tables.Branches())) EXPECT_TRUE(host::EanCheck(b.gln)) << b.gln;

  // References resolve: size runs, goods groups, suppliers, price ranges within the run.
  std::set<std::string> groups;
  for (const auto& g : All(tables.GoodsGroups())) groups.insert(g.number);
  std::set<int64_t> partners;
  for (const auto& p : All(tables.BusinessPartners())) partners.insert(p.partner_no);
  std::map<int64_t, int> last_position;  // per article, the last position of its size run
  std::map<int64_t, std::string> type_of;
  for (const auto& a : All(tables.Articles())) {
    auto run = tables.LoadSizeRun(a.size_run_id);
    ASSERT_TRUE(run) << a.id;
    EXPECT_TRUE(groups.count(a.goods_group_no)) << a.id;
    EXPECT_TRUE(partners.count(a.supplier_partner_no)) << a.id;
    last_position[a.id] = run->LastPosition();
    type_of[a.id] = a.type_code;
  }
  std::set<int64_t> with_retail;
  for (const auto& p : All(tables.Prices())) {
    ASSERT_TRUE(last_position.count(p.article_id));
    EXPECT_LE(p.last_position, last_position[p.article_id]) << p.article_id;
    if (p.price_kind == "retail") with_retail.insert(p.article_id);
  }
  EXPECT_EQ(with_retail.size(), last_position.size());
  // Some articles have no stock, and the types that terminal exports leave out occur.
  std::set<int64_t> with_stock;
  for (const auto& s : All(tables.Stock())) with_stock.insert(s.article_id);
  EXPECT_LT(with_stock.size(), last_position.size());
  EXPECT_TRUE(std::any_of(type_of.begin(), type_of.end(), [](const auto& t) {
    return t.second != "1" && t.second != "5" && t.second != "6" && t.second != "9";
  }));
  EXPECT_EQ(WithCheckDigit("400638133393"), "4006381333931");

  // Shipments lie around the day, some outside the terminal's period; pictures load.
  auto ships = tables.Shipments();
  ships->Open();
  ships->SetRange({std::string("2025-12-31")}, {std::string("2026-03-31")});
  int64_t inside = 0;
  for (bool ok = ships->First(); ok; ok = ships->Next()) ++inside;
  EXPECT_GT(inside, 0);
  EXPECT_EQ(suite->Admin().Count("shipments") - inside, 2);
  EXPECT_EQ(n.articles_with_pictures, 1000);
  EXPECT_GE(n.pictures, 1000);
  EXPECT_LE(n.pictures, 4000);
  EXPECT_EQ(n.catalogue_articles, 300);
  EXPECT_EQ(n.logos, n.suppliers + 8);
  auto pics = tables.ArticlePictures();
  pics->Open();
  ASSERT_TRUE(pics->First());
  host::TLeadGraphic g;
  g.LoadFromFile(pics->Current().image_file);
  EXPECT_GT(g.Width(), 0);

  // The limit planning's data: every article once in "EIGEN", under a subgroup of a plan group
  // that exists; six typed seasons; goods receipts before the suite's day, each before the start
  // of its article's season when it has one.
  std::set<std::string> eigen;
  for (const auto& x : All(tables.GoodsGroups())) {
    if (x.system_key == "EIGEN") eigen.insert(x.number);
  }
  std::map<int64_t, std::string> zuordnung;
  for (const auto& z : All(tables.GoodsGroupAssignments())) {
    if (z.system_key != "EIGEN") continue;  // the web shop's categories are assigned as well
    ASSERT_TRUE(eigen.count(z.group_no)) << z.group_no;
    ASSERT_TRUE(eigen.count(z.group_no.substr(0, 1))) << z.group_no;
    ASSERT_TRUE(zuordnung.emplace(z.article_id, z.group_no).second) << z.article_id;
  }
  EXPECT_EQ(static_cast<int64_t>(zuordnung.size()), 1500);
  EXPECT_EQ(n.assignments, 1500);
  std::map<int, std::string> beginn;  // season -> first day
  for (const auto& x : All(tables.Seasons())) {
    // Seasons from 21 on are the web-shop item's age seasons.
    if (x.type.empty() || x.season_no > 20) continue;
    beginn[x.season_no] = std::to_string(x.year) + (x.type == "F/S" ? "-03-01" : "-09-01");
  }
  EXPECT_EQ(beginn.size(), 6u);
  std::map<int64_t, int> saison;
  for (const auto& x : All(tables.Articles())) saison[x.id] = x.season_no;
  int64_t eingaenge = 0;
  for (const auto& m : All(tables.StockMovements())) {
    ASSERT_LT(m.date, "2026-03-01");
    if (m.movement_kind != host::kGoodsReceipt) continue;
    ++eingaenge;
    EXPECT_GT(m.purchase_value, 0);
    EXPECT_GT(m.retail_value, m.purchase_value);
    const auto b = beginn.find(saison.at(m.article_id));
    if (b != beginn.end()) {
      EXPECT_LT(m.date, b->second) << m.article_id;
    }
  }
  EXPECT_GT(eingaenge, 1500);
  EXPECT_EQ(suite->Admin().Count("stock_movements"), n.movements);
}

// What the mobile-app export and its picture intake find: three apps, two clients, the Swiss
// client's branch selling in francs with rates for its days, and one app picture of each name
// form, each naming an article of the suite.
TEST(DemoSuite, MobileAppData) {
  testing::TempDir dir;
  auto suite = host::OpenDefaultSuite(dir.path() / "home");
  DemoOptions opt;
  opt.articles = 300;
  opt.today = "2026-03-01";
  opt.sales_days = 3;
  opt.picture_folder = dir.path() / "pictures";
  const DemoCounts n = BuildDemoSuite(suite->Admin(), opt);
  host::Tables& tables = suite->Data();
  EXPECT_EQ(suite->Context().Data().app_count, 3);
  EXPECT_EQ(All(tables.Clients()).size(), 2u);
  const auto branches = All(tables.Branches());
  ASSERT_GE(branches.size(), 3u);
  EXPECT_EQ(branches.back().client_no, 2);
  int64_t francs = 0;
  for (const auto& l : All(tables.SalesJournal())) {
    EXPECT_EQ(l.currency_code == "CHF", l.branch_no == branches.back().branch_no) << l.id;
    if (l.currency_code != "CHF") continue;
    ++francs;
    EXPECT_EQ(tables.CurrencyRateAt("CHF", l.date), 1.0675) << l.date;
  }
  EXPECT_GT(francs, 0);

  EXPECT_EQ(n.app_pictures, 3);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(opt.picture_folder / "app"))
    names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "art_1-100000-0_20260301120000");
  EXPECT_TRUE(tables.ResolveArticleIdentifier("1-100000-0"));
  ASSERT_EQ(names[1].rfind("herstart_", 0), 0u);
  const std::string number = names[1].substr(9, names[1].size() - 24);
  bool found = false;
  for (const auto& a : All(tables.ArticleNumbers())) found = found || a.manufacturer_no == number;
  EXPECT_TRUE(found) << number;
  EXPECT_EQ(names[2], "noart_0012_0345_20260301120002");
  EXPECT_EQ(names[2].size(), 30u);
  EXPECT_EQ(tables.ProductsWithForeignNumber(7, "12-345").size(), 1u);
  EXPECT_EQ(DemoMobileAppConfiguration().size(), 6u);
}

}  // namespace
}  // namespace vela::tools

namespace vela::tools {
namespace {

// The demo's stored association answers, imported through the demo's configurations: the whole
// tree under the main group "Schuhe", every brand, both files marked done.
TEST(DemoSuite, AssociationAnswersImportThroughTheDemoConfigurations) {
  testing::TempSuite suite;
  DemoOptions opt;
  opt.articles = 50;
  opt.today = "2026-03-01";
  opt.rim_folder = suite.dir() / "RIM";
  const DemoCounts n = BuildDemoSuite(suite.host().Admin(), opt);
  EXPECT_EQ(n.main_groups, 5);
  const auto kind = suite.host().Kinds().Get(59);
  ASSERT_TRUE(kind);
  const host::StoreAddress at{suite.host().Context().ContextText(), kind->key_text,
                              kind->store_entry};
  for (const auto& [name, lines] : DemoRimConfigurations(opt.rim_folder)) {
    suite.host().Configs().Save(at, name, lines);
    generators::TRIMImport g;
    g.Init(name);
    g.SetBatchMode(true);
    g.Verarbeiten_Start();
    g.Verarbeiten();
    g.Verarbeiten_Ende();
    g.Done(name);
  }
  size_t groups = 0;
  for (const auto& g : All(suite.host().Data().GoodsGroups())) {
    if (g.system_key != "RIMKAT") continue;
    ++groups;
    EXPECT_EQ(g.main_group, "1") << g.number;
    EXPECT_TRUE(g.number.size() == 2 || g.number.size() == 4 || g.number.size() == 6) << g.number;
  }
  EXPECT_EQ(groups, static_cast<size_t>(n.rim_categories));
  const auto brands = All(suite.host().Data().Brands());
  // The demo's own brands and those the import booked.
  EXPECT_EQ(brands.size(), static_cast<size_t>(n.brands + n.rim_brands));
  for (const auto& b : brands) EXPECT_NE(b.description, "NULL") << b.name;
  EXPECT_TRUE(std::filesystem::exists(opt.rim_folder / "Kategorien" / "Kategorien_ANWRSchuh.ERL"));
  EXPECT_TRUE(std::filesystem::exists(opt.rim_folder / "Marken" / "Marken_ANWRSchuh.ERL"));
}

TEST(DemoSuite, DocumentChainsOfTheLastNinetyDays) {
  testing::TempDir dir;
  auto suite = host::OpenDefaultSuite(dir.path() / "s");
  DemoOptions opt;
  opt.articles = 200;
  opt.today = "2026-03-01";
  opt.documents = 40;
  const DemoCounts n = BuildDemoSuite(suite->Admin(), opt);
  ASSERT_GT(n.documents, 40 * 4 - 20);
  host::DocumentServices& docs = suite->Documents();
  auto edit = docs.EditServer();
  std::map<int, int> per_kind;
  int64_t listed = 0, returns = 0, with_successors = 0;
  host::DocumentListQuery q;
  q.kinds = {5, 13, 14, 26, 33};
  q.from_date = "2025-12-02";
  q.to_date = "2026-03-01";
  for (auto rows = docs.ListServer()->List(q); rows->Next();) {
    const host::DocumentListRow& r = rows->Current();
    ++listed;
    ++per_kind[r.kind];
    // Each document after the web order follows the one before it; deliveries, invoices and
    // returns are based on the customer order.
    if (r.kind != 33) {
      auto before = edit->LoadHead({1, r.predecessor_id});
      ASSERT_TRUE(before);
      EXPECT_LE(before->date, r.date);
    }
    if (r.kind == 13 || r.kind == 14 || r.kind == 26) {
      auto base = edit->LoadHead({1, r.base_document_id});
      ASSERT_TRUE(base);
      EXPECT_EQ(base->kind, 5);
    }
    auto d = edit->Load(r.key);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->positions.empty());
    for (const host::DocumentPosition& p : d->positions) {
      if (!p.successors.empty()) ++with_successors;
    }
    for (const host::DocumentTracking& t : d->tracking) returns += t.is_return ? 1 : 0;
  }
  EXPECT_EQ(listed, n.documents);
  EXPECT_EQ(per_kind[33], 40);
  EXPECT_GT(per_kind[26], 0);
  EXPECT_EQ(returns, per_kind[26]);
  EXPECT_GT(with_successors, 0);
  EXPECT_FALSE(docs.ExternalCustomerId(500000, 1, 1).empty());
}

}  // namespace
}  // namespace vela::tools
