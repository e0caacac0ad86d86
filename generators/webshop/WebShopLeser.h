// The readers of the web-shop export's article pass (internal to the generator's files).
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "generators/webshop/WebShop.h"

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

  // The passes in article order over the readers above, made anew for every pass.
  std::optional<TFolge<host::Article, &host::Article::id>> FolgeArtikel;
  std::optional<TFolge<host::PriceRow>> FolgePreise;
  std::optional<TFolge<host::StockRow>> FolgeBestand;
  std::optional<TFolge<host::PriceHistoryRow>> FolgeHistorie;
  std::optional<TFolge<host::SupplierAvailability>> FolgeLiefVerf;
  std::optional<TFolge<host::Barcode>> FolgeBarcodes;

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
    if (FolgePreise) FolgePreise->Reset();
    if (FolgeArtikel) FolgeArtikel->Reset();
    if (FolgeBestand) FolgeBestand->Reset();
    if (FolgeHistorie) FolgeHistorie->Reset();
    if (FolgeLiefVerf) FolgeLiefVerf->Reset();
    if (FolgeBarcodes) FolgeBarcodes->Reset();
  }

  void NeuerDurchlauf() {
    FolgeArtikel.emplace(*Artikel);
    FolgePreise.emplace(*Preise);
    FolgeBestand.emplace(*Bestand);
    FolgeHistorie.emplace(*Historie);
    FolgeLiefVerf.emplace(*LiefVerf);
    FolgeBarcodes.emplace(*Barcodes);
    Groessengaenge.clear();
  }
};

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
