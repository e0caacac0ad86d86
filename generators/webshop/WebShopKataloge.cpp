// TWebShop: the suppliers' catalogues: the head section "catalogs" and, after the normal articles
// in "products", the items of the catalogue articles (kind 1), which pass the difference check
// and are booked as catalogue articles.
#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Host.h"

namespace vela::generators {

using framework::Guarded;

namespace {

constexpr int kArtKatalog = 1;

// The value is taken by copy, so XmlSafeText can change it in place before it is written without
// touching the caller's string.
void Wert(platform::XmlWriter& w, std::string_view name, std::string value) {
  platform::XmlSafeText(value);
  w.WriteElement(name, value);
}

// A date of the suite ("YYYY-MM-DD", a time may follow) as "yyyy/mm/dd"; empty for no date and
// for the suite's null date.
std::string KatalogDatum(std::string_view datum) {
  // Anything shorter than ten characters, the empty string included, cannot hold "YYYY-MM-DD" and
  // counts as no date.
  if (datum.size() < 10) return std::string();
  const std::string& null = host::Current().Context().Data().null_date;
  // Only the first ten characters of both sides are compared, so the null date with any time part
  // also gives empty. When the suite has no null date, this check is skipped.
  if (!null.empty() && datum.substr(0, 10) == std::string_view(null).substr(0, 10)) return {};
  // Only the date part is kept and its dashes become slashes: "YYYY-MM-DD hh:mm" becomes
  // "YYYY/MM/DD".
  std::string out(datum.substr(0, 10));
  for (char& c : out) {
    if (c == '-') c = '/';
  }
  return out;
}

std::string Nummer(int64_t partner_no) {
  // Zero or negative partner numbers mean no partner and give an empty element.
  return partner_no > 0 ? platform::FormatInt(partner_no) : std::string();
}

}  // namespace

// Each selected pair is looked up as (Int1, Int2), the Mandant and the catalogue number as the log
// lines name them. A head that is not found is logged and skipped, so "catalogs" is written,
// possibly empty, whenever any catalogue is selected.
void TWebShop::Schreibe_Kataloge() {
  if (FKataloge_Selektiert.empty()) return;
  Log().Line("Beginne mit dem Export der Katalogköpfe.");
  FSaxWriter.StartElement("catalogs");
  Guarded("TWebShop.Schreibe_Kataloge", [&] {
    Nach();
    auto rd = host::Current().Data().Catalogues();
    rd->Open();
    for (const TIntPair& k : FKataloge_Selektiert) {
      Log().Line("Schreibe Katalog Nr. " + platform::FormatInt(k.Int2));
      if (!rd->Find({int64_t{k.Int1}, int64_t{k.Int2}})) {
        Log().Line("Katalog Nr. " + platform::FormatInt(k.Int2) + " (Mandant " +
                   platform::FormatInt(k.Int1) + ") nicht gefunden.");
        continue;
      }
      // A copy of the head, taken before the reader is used again for the next pair.
      const host::Catalogue kopf = rd->Current();
      FSaxWriter.StartElement("catalog");
      Schreibe_KatalogKopf(kopf);
      FSaxWriter.EndElement();
    }
    rd->Close();
  });
  FSaxWriter.EndElement();
  Log().Line("Export der Katalogköpfe abgeschlossen.");
}

// Only "catid" is always written. The distributor block appears only when the partner is found,
// name and season only when not empty, and the two dates only when KatalogDatum gives a date.
void TWebShop::Schreibe_KatalogKopf(const host::Catalogue& k) {
  Wert(FSaxWriter, "catid", platform::FormatInt(k.catalogue_no));
  // PartnerNr caches every number, misses included, so a distributor shared by several catalogues
  // is looked up once.
  if (const std::optional<host::BusinessPartner>& p = Nach().PartnerNr(k.distributor_partner_no)) {
    FSaxWriter.StartElement("catdistributor");
    Wert(FSaxWriter, "catdistributorname", p->name);
    Wert(FSaxWriter, "catdistributoriln", p->iln);
    FSaxWriter.EndElement();
  }
  if (!k.name.empty()) Wert(FSaxWriter, "catname", k.name);
  if (!k.season.empty()) Wert(FSaxWriter, "catseason", k.season);
  if (const std::string d = KatalogDatum(k.order_deadline); !d.empty()) {
    Wert(FSaxWriter, "catorderdeadline", d);
  }
  if (const std::string d = KatalogDatum(k.last_modified); !d.empty()) {
    Wert(FSaxWriter, "catlastmodificationdate", d);
  }
}

// Keeps the three readers in FKatalog so that OnItemFound can range sizes and attributes per
// article. Also fills FKatalogKoepfe, keyed like the selection, for the "catname" of each item.
void TWebShop::Katalogartikel_Exportieren() {
  if (FKataloge_Selektiert.empty()) return;
  Log().Line("Beginn Export Katalogartikel");
  Guarded("TWebShop.Katalogartikel_Exportieren", [&] {
    Nach();
    host::Tables& t = host::Current().Data();
    FKatalog = std::make_unique<Katalog>();
    FKatalog->Artikel = t.CatalogueArticles();
    FKatalog->Groessen = t.CatalogueArticleSizes();
    FKatalog->Merkmale = t.CatalogueArticleAttributes();
    FKatalog->Artikel->Open();
    FKatalog->Groessen->Open();
    FKatalog->Merkmale->Open();
    // The heads give each catalogue article its catalogue's name.
    FKatalogKoepfe.clear();
    {
      auto rd = t.Catalogues();
      rd->Open();
      for (const TIntPair& k : FKataloge_Selektiert) {
        if (rd->Find({int64_t{k.Int1}, int64_t{k.Int2}})) {
          // Heads that are not found stay out of the map; their articles are still exported, with
          // an empty "catname".
          FKatalogKoepfe[{k.Int1, k.Int2}] = rd->Current();
        }
      }
      rd->Close();
    }
    host::Reader<host::CatalogueArticle>& rd = *FKatalog->Artikel;
    // Turns false when OnItemFound asks to stop. It ends the inner loop at once and the outer loop
    // before the next catalogue.
    bool weiter = true;
    for (const TIntPair& k : FKataloge_Selektiert) {
      if (!weiter || Abort()) break;
      Log().Line("Exportiere Katalog " + platform::FormatInt(k.Int2));
      // The same pair as both range bounds limits the reader to the articles of this one
      // catalogue.
      rd.SetRange({int64_t{k.Int1}, int64_t{k.Int2}}, {int64_t{k.Int1}, int64_t{k.Int2}});
      for (bool ok = rd.First(); ok && weiter; ok = rd.Next()) {
        // A copy: the reader moves on while the item is written.
        const host::CatalogueArticle a = rd.Current();
        weiter = OnItemFound(a);
      }
    }
  });
  // The statements end here: the suite is written after the article pass.
  FKatalog.reset();
  // Cleared here too, since it pointed at an item copy that no longer exists once the loop is
  // left.
  FKatArtikel = nullptr;
  Log().Line("Ende Export Katalogartikel");
}

// Returns false to stop the whole pass (no progress or an abort). A skipped article returns true
// so the pass goes on.
bool TWebShop::OnItemFound(const host::CatalogueArticle& a) {
  if (!Progress() || Abort()) return false;
  // Linked to an article that the shop has from an earlier run but that this run did not write:
  // the shop is about to delete that article, so its catalogue article is not sent.
  if (a.linked_article_id != 0 && FExportierteArtikel.EnthaeltNochArtikel(a.linked_article_id)) {
    Log().Line("Katalogartikel " + platform::FormatInt(a.id) + " wird nicht exportiert: " +
               "der verknüpfte Artikel wurde in diesem Lauf nicht exportiert.");
    return true;
  }
  Katalog& k = *FKatalog;
  // Cleared for each item so an article never inherits the previous one's rows. An article without
  // rows gets empty "sizes" and "attributes" elements.
  k.AktGroessen.clear();
  k.AktMerkmale.clear();
  k.Groessen->SetRange({a.id}, {a.id});
  for (bool ok = k.Groessen->First(); ok; ok = k.Groessen->Next()) {
    k.AktGroessen.push_back(k.Groessen->Current());
  }
  k.Merkmale->SetRange({a.id}, {a.id});
  for (bool ok = k.Merkmale->First(); ok; ok = k.Merkmale->Next()) {
    k.AktMerkmale.push_back(k.Merkmale->Current());
  }
  TArtikelDaten d;
  // The item data carry only the catalogue article's id, also as text for the article number: id
  // 4711 gives "4711".
  d.Stamm.id = a.id;
  d.Stamm.article_number = platform::FormatInt(a.id);
  // Set only for the duration of SchreibeXMLArtikel, so the item writing can reach the catalogue
  // article. It points at the caller's copy.
  FKatArtikel = &a;
  // Counted only when SchreibeXMLArtikel reports the item as written.
  if (SchreibeXMLArtikel(kArtKatalog, d)) ++FAnzKatalogArtikel;
  FKatArtikel = nullptr;
  return !Abort();
}

void TWebShop::SchreibeKatArtItem(const host::CatalogueArticle& a) {
  // The code lists are read before the kind is looked up. When kind 1 is missing from them,
  // "itemtype" is written empty.
  CodeListenLesen();
  const host::CodeListEntry* art = FArtikelarten.Find(kArtKatalog);
  SchreibeXMLTagStart("item");
  SchreibeXMLTagWert("itemtype", art ? art->code_text : std::string());
  SchreibeKatArtBezeichnung(a);
  SchreibeKatArtKatalogdaten(a);
  SchreibeKatArtNummern(a);
  SchreibeKatArtGroessen(a);
  SchreibeKatArtMerkmale(a);
  SchreibeXMLTagEnde("item");
}

void TWebShop::SchreibeKatArtBezeichnung(const host::CatalogueArticle& a) {
  SchreibeXMLTagWert("modelname", a.model_name);
}

void TWebShop::SchreibeKatArtKatalogdaten(const host::CatalogueArticle& a) {
  // The key (client_no, catalogue_no) matches the (Int1, Int2) keys stored in
  // Katalogartikel_Exportieren.
  auto kopf = FKatalogKoepfe.find({a.client_no, a.catalogue_no});
  SchreibeXMLTagStart("catinfos");
  SchreibeXMLTagWert("catname", kopf == FKatalogKoepfe.end() ? std::string() : kopf->second.name);
  // Unlike the head, the element is written even when the date is empty or the null date.
  SchreibeXMLTagWert("catlastorderdate", KatalogDatum(a.last_order_date));
  SchreibeXMLTagWert("catseason", a.season);
  SchreibeXMLTagEnde("catinfos");
}

void TWebShop::SchreibeKatArtNummern(const host::CatalogueArticle& a) {
  SchreibeXMLTagWert("supplierid", Nummer(a.supplier_partner_no));
  SchreibeXMLTagWert("supplierartnumber", a.supplier_article_no);
  SchreibeXMLTagWert("producerid", Nummer(a.producer_partner_no));
  SchreibeXMLTagWert("producerartnumber", a.producer_article_no);
  SchreibeXMLTagWert("ausfid", a.ausf_id);
  SchreibeXMLTagWert("productid", a.product_id);
}

void TWebShop::SchreibeKatArtGroessen(const host::CatalogueArticle&) {
  const std::string& heim = Nach().Heimatwaehrung;
  SchreibeXMLTagStart("sizes");
  for (const host::CatalogueArticleSize& g : FKatalog->AktGroessen) {
    SchreibeXMLTagStart("size");
    // Only "gtin" is optional. The other size values are written even when empty, and a currency
    // left empty falls back to the home currency.
    if (!g.gtin.empty()) SchreibeXMLTagWert("gtin", g.gtin);
    SchreibeXMLTagWert("sizeid", platform::FormatInt(g.position));
    SchreibeXMLTagWert("sizelong", g.long_label);
    SchreibeXMLTagWert("sizeshort", g.short_label);
    SchreibeXMLTagWert("npp", Betrag(g.purchase_net));
    SchreibeXMLTagWert("nppcurrency", g.purchase_currency.empty() ? heim : g.purchase_currency);
    SchreibeXMLTagWert("sp", Betrag(g.retail));
    SchreibeXMLTagWert("spcurrency", g.retail_currency.empty() ? heim : g.retail_currency);
    SchreibeXMLTagEnde("size");
  }
  SchreibeXMLTagEnde("sizes");
}

void TWebShop::SchreibeKatArtMerkmale(const host::CatalogueArticle&) {
  SchreibeXMLTagStart("attributes");
  for (const host::CatalogueArticleAttribute& m : FKatalog->AktMerkmale) {
    SchreibeXMLTagStart("attribute");
    // An attribute with an empty id or value still writes an empty "attribute" element.
    if (!m.attribute_id.empty() && !m.value.empty()) {
      SchreibeXMLTagWert("id", m.attribute_id);
      SchreibeXMLTagWert("value", m.value);
    }
    SchreibeXMLTagEnde("attribute");
  }
  SchreibeXMLTagEnde("attributes");
}

}  // namespace vela::generators
