// The readers of the web-shop export's article pass (internal to the generator's files).
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "collections/ORB_ObjectDictionary.h"
#include "generators/webshop/WebShop.h"
#include "host/Host.h"
#include "host/Pictures.h"

namespace vela::generators {

struct TWebShop::Leser {
  std::unique_ptr<host::Reader<host::Article>> Artikel;
  std::unique_ptr<host::Reader<host::ArticleKey>> ArtikelSchluessel;
  std::unique_ptr<host::Reader<host::PriceRow>> Preise;
  std::unique_ptr<host::Reader<host::StockRow>> Bestand;
  std::unique_ptr<host::Reader<host::PriceHistoryRow>> Historie;
  std::unique_ptr<host::Reader<host::SupplierAvailability>> LiefVerf;
  std::unique_ptr<host::Reader<host::Barcode>> Barcodes;
  std::unique_ptr<host::Reader<host::GoodsGroup>> Warengruppen;
  std::unique_ptr<host::Reader<host::Branch>> Filialen;
  std::unique_ptr<host::Reader<host::LabelKind>> Etikettenarten;
  std::unique_ptr<host::Reader<host::ArticleGroupMember>> Gruppenmitglieder;
  std::unique_ptr<host::Reader<host::ShopExportRecord>> SHEX;
  // The item's details.
  std::unique_ptr<host::Reader<host::AlternativeNumber>> AltNummern;
  std::unique_ptr<host::Reader<host::ForeignNumber>> Fremdnummern;
  std::unique_ptr<host::Reader<host::FreeAttributeValue>> FreieMerkmale;
  std::unique_ptr<host::Reader<host::GoodsGroupAssignment>> Zuordnungen;
  std::unique_ptr<host::Reader<host::ArticleGroupMember>> Artikelgruppen;
  std::unique_ptr<host::Reader<host::ArticleRelation>> Verwendungen;
  std::unique_ptr<host::Reader<host::ArticleRemark>> Bemerkungen;
  std::unique_ptr<host::Reader<host::DeliveryDate>> Liefertermine;
  std::unique_ptr<host::Reader<host::GtinAssignment>> EigeneGTINs;
  std::unique_ptr<host::Reader<host::Label>> Etiketten;
  std::unique_ptr<host::Reader<host::SkuCode>> SKUs;
  std::unique_ptr<host::Reader<host::Asin>> ASINs;
  // Look-ups by key.
  std::unique_ptr<host::Reader<host::BusinessPartner>> Partner;
  std::unique_ptr<host::Reader<host::Brand>> Marken;
  std::unique_ptr<host::Reader<host::GoodsGroupAttribute>> GruppenMerkmale;
  std::unique_ptr<host::Reader<host::ArticlePicture>> Bilder;
  std::unique_ptr<host::Reader<host::Logo>> Logos;

  // The passes in article order over the readers above, made anew for every pass.
  std::optional<TFolge<host::Article, &host::Article::id>> FolgeArtikel;
  std::optional<TFolge<host::PriceRow>> FolgePreise;
  std::optional<TFolge<host::StockRow>> FolgeBestand;
  std::optional<TFolge<host::PriceHistoryRow>> FolgeHistorie;
  std::optional<TFolge<host::SupplierAvailability>> FolgeLiefVerf;
  std::optional<TFolge<host::Barcode>> FolgeBarcodes;
  std::optional<TFolge<host::AlternativeNumber>> FolgeAltNummern;
  std::optional<TFolge<host::ForeignNumber>> FolgeFremdnummern;
  std::optional<TFolge<host::FreeAttributeValue>> FolgeFreieMerkmale;
  std::optional<TFolge<host::GoodsGroupAssignment>> FolgeZuordnungen;
  std::optional<TFolge<host::ArticleGroupMember>> FolgeArtikelgruppen;
  std::optional<TFolge<host::ArticleRelation>> FolgeVerwendungen;
  std::optional<TFolge<host::ArticleRemark>> FolgeBemerkungen;
  std::optional<TFolge<host::DeliveryDate>> FolgeLiefertermine;
  std::optional<TFolge<host::GtinAssignment>> FolgeEigeneGTINs;
  std::optional<TFolge<host::Label>> FolgeEtiketten;
  std::optional<TFolge<host::SkuCode>> FolgeSKUs;
  std::optional<TFolge<host::Asin>> FolgeASINs;
  std::optional<TFolge<host::ArticlePicture>> FolgeBilder;

  // Size runs by id, read once per run (nothing when the suite lacks the run).
  std::map<std::string, std::optional<host::SizeRun>, std::less<>> Groessengaenge;
  std::string Warengruppensystem;

  template <class F>
  void Jeder(F&& f) {
    f(Artikel);
    f(ArtikelSchluessel);
    f(Preise);
    f(Bestand);
    f(Historie);
    f(LiefVerf);
    f(Barcodes);
    f(Warengruppen);
    f(Filialen);
    f(Etikettenarten);
    f(Gruppenmitglieder);
    f(SHEX);
    f(AltNummern);
    f(Fremdnummern);
    f(FreieMerkmale);
    f(Zuordnungen);
    f(Artikelgruppen);
    f(Verwendungen);
    f(Bemerkungen);
    f(Liefertermine);
    f(EigeneGTINs);
    f(Etiketten);
    f(SKUs);
    f(ASINs);
    f(Partner);
    f(Marken);
    f(GruppenMerkmale);
    f(Bilder);
    f(Logos);
  }

  // Every pass over a per-article table.
  template <class F>
  void JedeFolge(F&& f) {
    f(FolgeArtikel);
    f(FolgePreise);
    f(FolgeBestand);
    f(FolgeHistorie);
    f(FolgeLiefVerf);
    f(FolgeBarcodes);
    f(FolgeAltNummern);
    f(FolgeFremdnummern);
    f(FolgeFreieMerkmale);
    f(FolgeZuordnungen);
    f(FolgeArtikelgruppen);
    f(FolgeVerwendungen);
    f(FolgeBemerkungen);
    f(FolgeLiefertermine);
    f(FolgeEigeneGTINs);
    f(FolgeEtiketten);
    f(FolgeSKUs);
    f(FolgeASINs);
    f(FolgeBilder);
  }

  // Ends every reader's statement, and with it the connection's read snapshot, before the suite
  // is written: a snapshot taken before a log entry was written (on the logs' own connection)
  // cannot become a write transaction. The passes start anew at their next call.
  void Freigeben() {
    Jeder([](auto& r) {
      if (r && r->IsOpen()) {
        r->Close();
        r->Open();
      }
    });
    JedeFolge([](auto& folge) {
      if (folge) folge->Reset();
    });
  }

  void NeuerDurchlauf() {
    FolgeArtikel.emplace(*Artikel);
    FolgePreise.emplace(*Preise);
    FolgeBestand.emplace(*Bestand);
    FolgeHistorie.emplace(*Historie);
    FolgeLiefVerf.emplace(*LiefVerf);
    FolgeBarcodes.emplace(*Barcodes);
    FolgeAltNummern.emplace(*AltNummern);
    FolgeFremdnummern.emplace(*Fremdnummern);
    FolgeFreieMerkmale.emplace(*FreieMerkmale);
    FolgeZuordnungen.emplace(*Zuordnungen);
    FolgeArtikelgruppen.emplace(*Artikelgruppen);
    FolgeVerwendungen.emplace(*Verwendungen);
    FolgeBemerkungen.emplace(*Bemerkungen);
    FolgeLiefertermine.emplace(*Liefertermine);
    FolgeEigeneGTINs.emplace(*EigeneGTINs);
    FolgeEtiketten.emplace(*Etiketten);
    FolgeSKUs.emplace(*SKUs);
    FolgeASINs.emplace(*ASINs);
    FolgeBilder.emplace(*Bilder);
    Groessengaenge.clear();
  }
};

// What the item needs of the suite beyond the article's own rows: small tables read once per run,
// and look-ups cached by key.
struct TWebShop::Nachschlagen {
  platform::RegionalSettings Regional;
  std::string Heute;  // YYYY-MM-DD
  std::string Heimatwaehrung, Steuerland;
  host::CodeList Nummerntypen, Standards, Verwendungsarten, Suchstrategien, Quellenarten,
      Lagerarten, SKUTypen;
  std::map<int, host::Season> Saisons;
  std::map<std::string, std::string, std::less<>> Hauptgruppen;
  std::map<std::string, host::GoodsGroupSystem, std::less<>> Systeme;
  std::vector<host::VatRate> Steuersaetze;
  std::map<std::pair<int, std::string>, std::string> Varianten;
  std::map<int64_t, std::optional<host::BusinessPartner>> Partner;
  std::map<int64_t, std::optional<std::string>> Marken;
  std::map<std::pair<std::string, std::string>, std::optional<host::GoodsGroup>> Gruppen;
  std::map<std::pair<std::string, std::string>, std::vector<host::GoodsGroupAttribute>>
      GruppenMerkmale;
  std::map<std::string, host::ArticleGroup, std::less<>> Artikelgruppen;
  std::map<std::string, std::vector<host::SizeConversion>, std::less<>> Umrechnungen;
  std::map<std::string, std::optional<host::SizeRun>, std::less<>> Groessengaenge;
  // Readers of the article pass's set (closed with it before the suite is written).
  host::Reader<host::BusinessPartner>* PartnerLeser = nullptr;
  host::Reader<host::Brand>* MarkenLeser = nullptr;
  host::Reader<host::GoodsGroupAttribute>* GruppenMerkmalLeser = nullptr;

  const std::optional<host::BusinessPartner>& PartnerNr(int64_t nr) {
    auto it = Partner.find(nr);
    if (it != Partner.end()) return it->second;
    std::optional<host::BusinessPartner> p;
    if (nr > 0 && PartnerLeser->IsOpen() && PartnerLeser->Find({nr})) {
      p = PartnerLeser->Current();
    }
    return Partner.emplace(nr, std::move(p)).first->second;
  }

  const std::optional<host::GoodsGroup>& Gruppe(host::Reader<host::GoodsGroup>& leser,
                                                const std::string& system,
                                                const std::string& nummer) {
    auto key = std::make_pair(system, nummer);
    auto it = Gruppen.find(key);
    if (it != Gruppen.end()) return it->second;
    std::optional<host::GoodsGroup> g;
    if (leser.Find({system, nummer})) g = leser.Current();
    return Gruppen.emplace(std::move(key), std::move(g)).first->second;
  }

  const std::optional<host::SizeRun>& Groessengang(const std::string& id) {
    auto it = Groessengaenge.find(id);
    if (it == Groessengaenge.end()) {
      it = Groessengaenge.emplace(id, host::Current().Data().LoadSizeRun(id)).first;
    }
    return it->second;
  }
};

// The catalogue query's readers and what it read of the current catalogue article.
struct TWebShop::Katalog {
  std::unique_ptr<host::Reader<host::CatalogueArticle>> Artikel;
  std::unique_ptr<host::Reader<host::CatalogueArticleSize>> Groessen;
  std::unique_ptr<host::Reader<host::CatalogueArticleAttribute>> Merkmale;
  std::vector<host::CatalogueArticleSize> AktGroessen;
  std::vector<host::CatalogueArticleAttribute> AktMerkmale;
};

// The pictures of the current article: the picture map (file name to loaded image) that the
// local copies are written from, and what the item wrote of each picture.
struct TWebShop::Bilder {
  TORB_ObjectDictionary<std::string, host::TLeadGraphic*> Karte{
      TORB_DictionaryOwnerships::OwnsValues};
  // The pictures the item names, in the article's order: the file name, the picture, whether
  // its local copy is to be written, and whether its image could be loaded.
  struct Eintrag {
    std::string Name;
    host::ArticlePicture Bild;
    bool Neu = false;
    bool Ladefehler = false;
  };
  std::vector<Eintrag> Eintraege;
  void Clear() {
    Karte.Clear();
    Eintraege.clear();
  }
};

// The format a picture's bytes have, told by their first bytes: ".jpg", ".png", ".gif", ".webp",
// ".tif", or "" when none of these.
std::string BildFormat(std::string_view kopf);
// The format a file name's extension names (".jpeg" is ".jpg", ".tiff" ".tif"); "" for others.
std::string BildFormatDerEndung(const std::filesystem::path& name);
// Writes a copy of a picture (the file datei, or the bytes daten when datei is empty) under ziel,
// through the safe write: the bytes as they are when they have the format ziel's extension names,
// otherwise converted (JPEG quality 85, transparency flattened on white). Raises host::Error.
void BildKopieren(const std::filesystem::path& datei, std::string_view daten,
                  const std::filesystem::path& ziel);

// The benchmark's measurement of the digests (see FDigestMessung); reports when it ends.
struct TWebShop::TDigestMessung {
  std::FILE* datei = nullptr;
  std::chrono::steady_clock::duration zeit{};
  int64_t texte = 0, bytes = 0;
  ~TDigestMessung() {
    if (!datei) return;
    std::fclose(datei);
    std::fprintf(stderr, "webshop digest: %lld texts, %lld bytes, %.3f s\n",
                 static_cast<long long>(texte), static_cast<long long>(bytes),
                 std::chrono::duration<double>(zeit).count());
  }
};

}  // namespace vela::generators
