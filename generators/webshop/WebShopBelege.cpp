// TWebShop: the document export ("webbelegexport.xml", root "docdata"): the customer orders of a
// period with their positions, successors and tracking numbers, one "doc" each. Every document
// goes through the document buffer first, so that a difference export sends only the documents
// whose text changed. The bookings and the "platform informed" flags of the written documents
// stay pending until the file reached its target (docs/webshop.md).
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopDM.h"
#include "generators/webshop/WebShopLeser.h"
#include "host/Documents.h"
#include "host/Host.h"
#include "host/SystemParams.h"

namespace vela::generators {

using framework::Guarded;

namespace {

// The kinds the list server lists, and those of them the shop is sent.
const std::set<int> kGelisteteArten{5, 13, 14, 26, 33};
// The exported kinds are a subset of the listed kinds; both sets are passed to Bestellungen_Laden
// to pick the documents of a period.
const std::set<int> kExportierteArten{5, 33};
// The delivery kind of a pick-up in a store.
constexpr int kAbholung = 3;

// The shop's yes/no values, for example for docpayed, doccustomerinformed and pospayed.
const char* JaNein(bool b) {
  return b ? "J" : "N";
}

bool MitVersanddienst(int code) {
  // True for shipper codes 5 through 22, both included, and for 44; only for these does a
  // non-return tracking item carry shipper_service.
  return (code >= 5 && code <= 22) || code == 44;
}

struct TExtKundNrHash {
  size_t operator()(const std::tuple<int64_t, int32_t, int32_t>& k) const {
    // The customer id is multiplied by an odd constant to spread its bits, then XORed with the two
    // 32-bit key halves packed into one 64-bit word; the final shift folds the high bits into the
    // low ones.
    const uint64_t h = static_cast<uint64_t>(std::get<0>(k)) * 0x9E3779B97F4A7C15ull ^
                       (static_cast<uint64_t>(static_cast<uint32_t>(std::get<1>(k))) << 32 |
                        static_cast<uint32_t>(std::get<2>(k)));
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

}  // namespace

// State of one document export run. It is created anew at the start of ErzeugeDaten_Belege and
// kept after it returns, so that Belegbuchungen_Uebernehmen or Belegbuchungen_Verwerfen can still
// act on its pending bookings and flags, for example once an FTP upload has finished.
struct TWebShop::TBelegLauf {
  TdmWebshop dm;
  // The document being written; BelegDaten_Laden_Und_Exportieren reloads it for each key, and the
  // main loop reads its key and links after it is written.
  std::optional<host::Document> beleg;
  // Pending until the file reached its target.
  host::ShopExportStaging buchungen;
  // The keys of the written documents and of their linked documents, whose "platform informed"
  // flag is set on commit; 3 written documents gave 5 flags in the test data.
  std::vector<host::DocumentKey> kennzeichen;
  // External customer numbers per partner and key pair. Empty answers are cached too, so each
  // combination is asked of the suite once per run.
  std::unordered_map<std::tuple<int64_t, int32_t, int32_t>, std::string, TExtKundNrHash>
      FExtKundNrCache;
  host::CodeList belegarten, herkuenfte, versender;
  platform::RegionalSettings regional;
  std::string gtin_praefix;
  // Makes the note about a missing GTINPRAEFIX appear only once per run.
  bool gtin_hinweis = false;
  // Opened only for a difference export and null otherwise; DifferenzVorhanden dereferences it, so
  // it is called only in that mode.
  std::unique_ptr<host::Reader<host::ShopExportRecord>> shex;
  // Reused buffers for the current document's serialized text and its hash.
  std::string text, hash;
};

// Defined here, where TBelegLauf is complete, so that the header's owning pointer can name the
// type without defining it.
void TWebShop::TBelegLaufLoescher::operator()(TBelegLauf* p) const {
  delete p;
}

namespace {

// "#,##0.00" of the absolute value with the suite's separators.
std::string BelegBetrag(double v, const platform::RegionalSettings& r) {
  // Example with ',' as the decimal separator and '.' as the thousands separator: -1234567.891
  // becomes "1234567,89". ganz is then 7, separators go before indexes 1 and 4, and the result is
  // "1.234.567,89". The sign is always dropped.
  const std::string s = platform::FormatFixed(std::fabs(v), 2, r.decimal_separator);
  const size_t ganz = s.size() - 3;
  std::string out;
  for (size_t i = 0; i < ganz; ++i) {
    if (i > 0 && (ganz - i) % 3 == 0) out += r.thousands_separator;
    out += s[i];
  }
  out.append(s, ganz, std::string::npos);
  return out;
}

// A stored date (YYYY-MM-DD) in the suite's short date; empty when there is none.
std::string BelegDatum(const std::string& iso, const platform::RegionalSettings& r) {
  // Returning empty makes the callers' wert lambdas leave the element out.
  if (iso.empty()) return {};
  const auto d = platform::ParseDate(iso, "yyyy-mm-dd");
  // A date that does not parse is passed through unchanged rather than dropped.
  return d ? platform::FormatDate(*d, r.date_format) : iso;
}

// A code's name, or the code in decimal when the list does not name it.
std::string CodeName(const host::CodeList& l, int code) {
  std::string n = l.Name(code);
  // For example, code 7 with no entry in the list is written as "7".
  return n.empty() ? platform::FormatInt(code) : n;
}

}  // namespace

void TWebShop::ErzeugeDaten_Belege() {
  // Set only after Save succeeded. If Guarded catches an exception before that point, the code
  // after Guarded discards the file and everything pending.
  bool gespeichert = false;
  Guarded("TWebShop.ErzeugeDaten_Belege", [&] {
    // Replacing the run drops any bookings and flags still pending from an earlier run.
    FBelegLauf.reset(new TBelegLauf);
    TBelegLauf& lauf = *FBelegLauf;
    host::RunLogFile& log = Log();
    log.Separator();
    log.Line("Beginn Export Beleginformationen");
    SetFileName(FExportBelegTmpFilename);
    ++FCurFileCount;
    DoProgress();
    // No read of the article pass may hold a snapshot while documents and GTINs are written.
    if (FLeser) FLeser->Freigeben();

    host::Host& h = host::Current();
    lauf.regional = host::ReadRegionalSettings(h.Params());
    lauf.gtin_praefix = std::string(platform::Trim(h.Params().GetText("GTINPRAEFIX")));
    lauf.belegarten = host::LoadCodeList(h.Data(), "document_kind");
    lauf.herkuenfte = host::LoadCodeList(h.Data(), "document_origin");
    lauf.versender = host::LoadCodeList(h.Data(), "shipper");
    // The staging area collects the difference bookings. Nothing reaches the database until
    // Belegbuchungen_Uebernehmen runs.
    lauf.buchungen = host::ShopExportStaging(Buchungsbereich());
    // Only a difference export compares against the stored bookings. A full export books nothing,
    // as the test expects.
    if (FWebExportArt == kArtDifferenzexport) {
      lauf.shex = h.Data().ShopExport();
      lauf.shex->Open();
    }

    // UTF-8 is used only when the setting is exactly "UTF-8"; any other value falls back to the
    // writer's default encoding.
    const std::string codierung =
        FCodierung == "UTF-8" ? "UTF-8" : platform::XmlWriter::kDefaultEncoding;
    // In the temporary folder the file waits for its upload: it holds customer data, so its
    // owner alone reads it.
    if (FExportBelegExpMedium == kMediumFTP) {
      FSaxWriter_Belege.OpenOwnerOnly(h.FileSys(), FExportBelegTmpFilename, codierung);
    } else {
      FSaxWriter_Belege.Open(h.FileSys(), FExportBelegTmpFilename, codierung);
    }
    FSaxWriter_Belege.StartDocument();
    FSaxWriter_Belege.StartElement("docdata");

    // Whole days: from today minus the days up to today, both included; 0 days: no lower bound.
    const platform::Clock::time_point jetzt = platform::Now();
    // Example: run on 2026-03-15 with 30 days, von is 2026-02-13 and bis is 2026-03-15.
    const std::string bis = platform::FormatLocalDate(jetzt, 0, "yyyy-mm-dd");
    const std::string von = FExportBelegAnzTage > 0 ? platform::FormatLocalDate(
                                                          jetzt, -FExportBelegAnzTage, "yyyy-mm-dd")
                                                    : std::string();
    const std::set<int> herkuenfte(FExportBelegHerkuenfte.begin(), FExportBelegHerkuenfte.end());
    // The selection and the documents are read in one state of the suite, renewed now and then
    // and after each GTIN assignment (a write ends it); however the export ends, so does it.
    host::DocumentServices& docs = h.Documents();
    // Ends the read state on every exit, including an exception. The destructor swallows errors
    // because throwing from it during unwinding would terminate the program.
    struct LesenBeenden {
      host::DocumentServices& docs;
      ~LesenBeenden() {
        try {
          docs.EndReading();
        } catch (...) {
          // Ending a read cannot lose data; the connection ends it when it closes.
        }
      }
    } lesen_beenden{docs};
    docs.BeginReading();
    // The keys of the documents to export, one per order chain. A progress callback that returns
    // false gives an empty list.
    const TORB_List<TIntTrio> belege =
        lauf.dm.Bestellungen_Laden(false, herkuenfte, von, bis, kGelisteteArten, kExportierteArten,
                                   {}, {}, [this] { return Progress(); });

    for (int i = 0; i < belege.Count(); ++i) {
      // A cancel stops at a document boundary; the file is still closed and saved with the
      // documents written so far.
      if (Abort()) break;
      if (i % 1024 == 1023) docs.EndReading();
      docs.BeginReading();
      ++FAnzBelege;
      const TIntTrio& key = belege[i];
      // False for a document that could not be loaded or, in a difference export, one whose text
      // is unchanged. Its head and positions sit in FVRList_Belege only, not yet in the writer.
      const bool schreiben = BelegDaten_Laden_Und_Exportieren(key);
      if (schreiben) {
        FSaxWriter_Belege.StartElement("doc");
        // Moves the buffered document into the writer. A failure throws, so Guarded ends the run
        // before Save, and the code after Guarded discards the file.
        if (!Beleg_Daten_Umschaufen()) throw std::runtime_error("Beleg nicht geschrieben.");
        FSaxWriter_Belege.EndElement();
        FSaxWriter_Belege.Flush();
        // The document's own key and every linked document's key are queued for the "platform
        // informed" flag.
        if (FExportBelegPlattformInfKZ) {
          lauf.kennzeichen.push_back(lauf.beleg->head.key);
          for (const host::DocumentKey& k : lauf.beleg->links) lauf.kennzeichen.push_back(k);
        }
      }
      Progress();
    }
    docs.EndReading();
    if (lauf.shex) lauf.shex->Close();

    FSaxWriter_Belege.EndElement();
    FSaxWriter_Belege.EndDocument();
    // gespeichert follows Save, so the cleanup after Guarded never removes a file that was fully
    // written.
    FSaxWriter_Belege.Save();
    gespeichert = true;
    log.Line("Belege-XML-Datei unter " + FExportBelegTmpFilename.string() + " gespeichert.");
    log.Line("Ende Export Beleginformationen");
    log.Separator();

    // An invalid file is still delivered, but the shop may not have taken its documents: they
    // keep their old bookings and flags and are sent again.
    if (!XML_Datei_Validieren(FExportBelegTmpFilename)) {
      log.ErrorLine("Die Belege-XML-Datei ist nicht gültig.");
      Belegbuchungen_Verwerfen();
    }
    // For FTP, the bookings stay pending until the upload's outcome calls
    // Belegbuchungen_Uebernehmen or Belegbuchungen_Verwerfen.
    if (FExportBelegExpMedium != kMediumFTP) {
      // The directory medium: the file is in place now, unless a cancel removes it again.
      if (Abort()) {
        Belegbuchungen_Verwerfen();
      } else {
        Belegbuchungen_Uebernehmen();
      }
    }
  });
  // Whatever ended the file before it was saved: no file, nothing pending.
  if (!gespeichert) {
    FSaxWriter_Belege.Discard();
    // FBelegLauf can be null when creating it was what failed.
    if (FBelegLauf) {
      FBelegLauf->buchungen.Clear();
      FBelegLauf->kennzeichen.clear();
    }
  }
}

// Guarded turns an exception into false, so a document that throws is skipped like one that cannot
// be loaded.
bool TWebShop::BelegDaten_Laden_Und_Exportieren(const TIntTrio& key) {
  return Guarded(
      "TWebShop.BelegDaten_Laden_Und_Exportieren",
      [&] {
        TBelegLauf& lauf = *FBelegLauf;
        // Reset first, so that a failed load leaves no earlier document behind for the caller to
        // use.
        lauf.beleg.reset();
        lauf.beleg = lauf.dm.BelegEditServerEBS_GoC().Load({key.Int1, key.Int2});
        if (!lauf.beleg) {
          const std::string text = "Beleg " + platform::FormatInt(key.Int1) + "-" +
                                   platform::FormatInt(key.Int2) + " konnte nicht geladen werden.";
          Log().ErrorLine(text);
          // Also recorded in the host's error list, which makes the batch run end with status 1
          // while the other documents are still written.
          host::Current().Errors().Add(host::LogLevel::Error,
                                       "TWebShop.BelegDaten_Laden_Und_Exportieren", "", text);
          return false;
        }
        // Cleared for each document, so the hash in DifferenzVorhanden covers this document's text
        // only.
        FVRList_Belege.Clear();
        Schreibe_BelegKopf(*lauf.beleg);
        Schreibe_BelegPositionen(*lauf.beleg);
        // Counts the characters replaced with "?" while buffering this document.
        if (FVRList_Belege.Ersetzt() > 0) {
          Log().Line("Beleg " + lauf.beleg->head.number + ": " +
                     platform::FormatInt(static_cast<int64_t>(FVRList_Belege.Ersetzt())) +
                     " Zeichen, die XML nicht darstellen kann, wurden durch \"?\" ersetzt.");
        }
        if (FWebExportArt == kArtDifferenzexport) return DifferenzVorhanden(*lauf.beleg);
        return true;
      },
      false);
}

// Hashes the buffered text with MD5 and looks up the booking stored for this generator and
// configuration, type "B" and the document id. An equal hash skips the document. Otherwise the new
// hash is staged, so the second of two unchanged runs writes an empty root.
bool TWebShop::DifferenzVorhanden(const host::Document& d) {
  TBelegLauf& lauf = *FBelegLauf;
  VRList_in_String_Konvertieren(FVRList_Belege, lauf.text);
  lauf.hash = Meine_MD5_Hashfunktion(lauf.text);
  const host::ShopExportScope& scope = lauf.buchungen.Scope();
  if (lauf.shex->Find({int64_t{scope.generator_kind}, scope.generator_name, scope.config_name,
                       std::string("B"), d.head.key.id}) &&
      lauf.shex->Current().hash == lauf.hash) {
    Log().Line("Beleg " + d.head.number + " hat keine Differenz und wurde nicht exportiert.");
    return false;
  }
  // Staged only; it is applied with the other bookings once the file reached its target.
  lauf.buchungen.Book('B', d.head.key.id, d.head.number, lauf.hash);
  return true;
}

std::string TWebShop::GetExtKundID4VELAKundID(int64_t kunde, const TIntPair& art) {
  TBelegLauf& lauf = *FBelegLauf;
  const auto key = std::make_tuple(kunde, art.Int1, art.Int2);
  auto it = lauf.FExtKundNrCache.find(key);
  if (it == lauf.FExtKundNrCache.end()) {
    // The suite is asked only on a cache miss; later calls for the same key return the stored
    // string.
    it =
        lauf.FExtKundNrCache
            .emplace(key, host::Current().Documents().ExternalCustomerId(kunde, art.Int1, art.Int2))
            .first;
  }
  return it->second;
}

void TWebShop::Schreibe_BelegKopf(const host::Document& d) {
  TBelegLauf& lauf = *FBelegLauf;
  const host::DocumentHead& k = d.head;
  Log().Line("Verarbeite Beleg " + k.number);
  // A value element is left out when its value is empty.
  auto wert = [this](std::string_view name, std::string_view value) {
    if (!value.empty()) SchreibeXMLTagWert_Beleg(name, value);
  };
  SchreibeXMLTagStart_Beleg("head");
  wert("orderid", k.shop_order_id);
  wert("orderheadid", k.shop_order_head_id);
  wert("foreignorderid", k.foreign_order_id);
  wert("doctype", CodeName(lauf.belegarten, k.kind));
  wert("kwaordernumber", k.order_number);
  wert("kwaorderid", k.order_key);
  wert("docdate", BelegDatum(k.date, lauf.regional));
  if (k.origin != 0) wert("docsource", CodeName(lauf.herkuenfte, k.origin));
  // Only the first character of the completion code is sent; an empty code leaves the element out.
  wert("doccompleted", k.completion_code.substr(0, 1));
  wert("doccurrency", k.currency_code);
  // Always written, as an absolute value, so credits appear without a sign.
  SchreibeXMLTagWert_Beleg("docamountgross", BelegBetrag(k.amount_gross, lauf.regional));
  wert("doccomment", k.comment);
  if (k.cancelled) SchreibeXMLTagWert_Beleg("doccanceled", "J");
  SchreibeXMLTagWert_Beleg("docpayed", JaNein(k.paid));
  if (FExportBelegVELAKundID) wert("doccustomerid", k.customer_no);
  // The container is written whenever the option is on, and stays empty when the partner is 0 or
  // has no numbers.
  if (FExportBelegExtKundID) {
    SchreibeXMLTagStart_Beleg("docexternalcostumerids");
    if (k.customer_partner_no != 0) {
      for (const TExtKundIDRec& e : FExportBelegExtKundIDArr) {
        const std::string nr = GetExtKundID4VELAKundID(k.customer_partner_no, e.Key);
        // Key pairs without a number for this partner add no entry.
        if (nr.empty()) continue;
        SchreibeXMLTagStart_Beleg("docexternalcostumerid");
        SchreibeXMLTagWert_Beleg("docexternalcostumerid_name", e.Name);
        SchreibeXMLTagWert_Beleg("docexternalcostumerid_value", nr);
        SchreibeXMLTagEnde_Beleg("docexternalcostumerid");
      }
    }
    SchreibeXMLTagEnde_Beleg("docexternalcostumerids");
  }
  SchreibeXMLTagWert_Beleg("doccustomerinformed", JaNein(k.customer_informed));
  wert("docpayment", k.payment_kind);
  if (k.booking_branch_no != 0) {
    SchreibeXMLTagWert_Beleg("bookingstore", platform::FormatInt(k.booking_branch_no));
    wert("bookingstorename", k.booking_branch_name);
  }
  wert("docshippingtype", k.shipping_type);
  if (k.shipping_branch_no != 0) {
    // Delivery kind kAbholung names the branch as the pick-up store; every other kind names it as
    // the shipping store.
    SchreibeXMLTagWert_Beleg(k.delivery_kind == kAbholung ? "docpickupstore" : "docshippingstore",
                             platform::FormatInt(k.shipping_branch_no));
  }
  wert("docshippingmode", lauf.dm.BelegEditServerEBS_GoC().GetVersandart(d));
  if (!d.tracking.empty()) {
    SchreibeXMLTagStart_Beleg("doctrackingids");
    for (const host::DocumentTracking& t : d.tracking) {
      // Return items use a different element name and never carry shipper_service.
      const char* name = t.is_return ? "itemreturn" : "item";
      SchreibeXMLTagStart_Beleg(name);
      wert("trackingid", t.tracking_id);
      if (t.shipper_code != 0) wert("shipper", CodeName(lauf.versender, t.shipper_code));
      if (!t.is_return && MitVersanddienst(t.shipper_code)) {
        wert("shipper_service", t.shipper_service);
      }
      SchreibeXMLTagEnde_Beleg(name);
    }
    SchreibeXMLTagEnde_Beleg("doctrackingids");
  }
  SchreibeXMLTagEnde_Beleg("head");
}

void TWebShop::Schreibe_BelegPositionen(const host::Document& d) {
  SchreibeXMLTagStart_Beleg("positions");
  for (const host::DocumentPosition& p : d.positions) Schreibe_BelegPosition(p);
  SchreibeXMLTagEnde_Beleg("positions");
}

void TWebShop::Schreibe_BelegPosition(const host::DocumentPosition& p) {
  TBelegLauf& lauf = *FBelegLauf;
  auto wert = [this](std::string_view name, std::string_view value) {
    if (!value.empty()) SchreibeXMLTagWert_Beleg(name, value);
  };
  // The size's GTIN as loaded with the document; a missing one is assigned when the suite has a
  // GTIN prefix.
  auto ean = [&](const host::DocumentPositionSize& g) {
    const int groesse = g.size_position;
    std::string code = g.gtin;
    if (!code.empty() || p.article_id == 0) return code;
    if (lauf.gtin_praefix.empty()) {
      if (!lauf.gtin_hinweis) {
        lauf.gtin_hinweis = true;
        Log().Line(
            "Ohne Systemparameter GTINPRAEFIX werden fehlende GTINs nicht vergeben; "
            "\"ean\" bleibt dann leer.");
      }
      return code;
    }
    // Guarded gives an empty code on failure instead of ending the document; the position is then
    // written without "ean".
    code = Guarded(
        "TWebShop.Schreibe_BelegPosition.GTIN",
        [&] {
          return host::Current().Documents().CreateGtin(p.article_id, groesse, lauf.gtin_praefix);
        },
        std::string());
    if (code.empty()) lauf.gtin_praefix.clear();  // logged once; not tried for every size
    return code;
  };
  SchreibeXMLTagStart_Beleg("position");
  SchreibeXMLTagWert_Beleg("kwaposid", platform::FormatInt(p.id));
  // "L" positions carry only service and price. Any other type is written as an article position
  // "A".
  if (p.pos_type == "L") {
    SchreibeXMLTagWert_Beleg("postype", "L");
    wert("service", p.service);
    SchreibeXMLTagWert_Beleg("price", BelegBetrag(p.price, lauf.regional));
  } else {
    SchreibeXMLTagWert_Beleg("postype", "A");
    wert("productid", p.product_id);
    wert("wwsid", p.wws_id);
    wert("shopid", p.shop_id);
    wert("webshoporderposid", p.shop_order_pos_id);
    wert("foreignposid", p.foreign_pos_id);
    NachfolgePositionen_Ermitteln_Ausgeben(p);
    wert("posstatus", p.status);
    // Grid "000" writes ean/count pairs directly under the position, with no "sizes" container.
    if (p.size_grid_code == "000") {
      for (const host::DocumentPositionSize& g : p.sizes) {
        // Sizes without a positive quantity are skipped in both branches.
        if (g.quantity <= 0) continue;
        wert("ean", ean(g));
        SchreibeXMLTagWert_Beleg("count", platform::FormatInt(g.quantity));
      }
    } else {
      SchreibeXMLTagStart_Beleg("sizes");
      for (const host::DocumentPositionSize& g : p.sizes) {
        if (g.quantity <= 0) continue;
        SchreibeXMLTagStart_Beleg("size");
        SchreibeXMLTagWert_Beleg("sizeid", platform::FormatInt(g.size_position));
        wert("ean", ean(g));
        SchreibeXMLTagWert_Beleg("count_open", platform::FormatInt(g.count_open));
        SchreibeXMLTagWert_Beleg("count_readyfordelivery", platform::FormatInt(g.count_ready));
        SchreibeXMLTagWert_Beleg("count_delivered", platform::FormatInt(g.count_delivered));
        SchreibeXMLTagWert_Beleg("count_returned", platform::FormatInt(g.count_returned));
        SchreibeXMLTagEnde_Beleg("size");
      }
      SchreibeXMLTagEnde_Beleg("sizes");
    }
    SchreibeXMLTagWert_Beleg("price", BelegBetrag(p.price, lauf.regional));
    wert("comment", p.comment);
  }
  SchreibeXMLTagWert_Beleg("pospayed", JaNein(p.paid));
  SchreibeXMLTagEnde_Beleg("position");
}

void TWebShop::NachfolgePositionen_Ermitteln_Ausgeben(const host::DocumentPosition& p) {
  if (p.successors.empty()) return;
  TBelegLauf& lauf = *FBelegLauf;
  SchreibeXMLTagStart_Beleg("possuccessors");
  for (const host::DocumentSuccessor& s : p.successors) {
    SchreibeXMLTagStart_Beleg("possuccessor");
    SchreibeXMLTagWert_Beleg("possuccid", platform::FormatInt(s.position_id));
    // The successor's document was read with the document (none when the suite lacks it).
    if (s.document) {
      const host::SuccessorDocument& kopf = *s.document;
      SchreibeXMLTagWert_Beleg("possuccphase", CodeName(lauf.belegarten, kopf.kind));
      // possuccphaseshort is written only when the list has an entry for the kind with a non-empty
      // short name.
      const host::CodeListEntry* e = lauf.belegarten.Find(kopf.kind);
      if (e && !e->short_name.empty()) SchreibeXMLTagWert_Beleg("possuccphaseshort", e->short_name);
      if (!kopf.number.empty()) SchreibeXMLTagWert_Beleg("possuccphasenumber", kopf.number);
      const std::string datum = BelegDatum(kopf.date, lauf.regional);
      if (!datum.empty()) SchreibeXMLTagWert_Beleg("possuccdate", datum);
    }
    SchreibeXMLTagEnde_Beleg("possuccessor");
  }
  SchreibeXMLTagEnde_Beleg("possuccessors");
}

// Applies the staged bookings and flags in one call, with the context's booking stamp.
void TWebShop::Belegbuchungen_Uebernehmen() {
  if (!FBelegLauf) return;
  TBelegLauf& lauf = *FBelegLauf;
  if (lauf.buchungen.Empty() && lauf.kennzeichen.empty()) return;
  // The sizes are taken before applying, because both lists are cleared afterwards whatever the
  // outcome.
  const size_t buchungen = lauf.buchungen.Size(), kennzeichen = lauf.kennzeichen.size();
  const bool ok = Guarded(
      "TWebShop.Belegbuchungen_Uebernehmen",
      [&] {
        // Releases the article reader before writing, as in ErzeugeDaten_Belege.
        if (FLeser) FLeser->Freigeben();
        host::Current().Documents().ApplyDocumentExport(
            lauf.buchungen, host::Current().Context().BookingStamp(), lauf.kennzeichen);
        return true;
      },
      false);
  if (ok) {
    Log().Line(
        "Belegbuchungen übernommen: " + platform::FormatInt(static_cast<int64_t>(buchungen)) +
        " Buchungen, " + platform::FormatInt(static_cast<int64_t>(kennzeichen)) +
        " Kennzeichen \"Plattform informiert\".");
  }
  // Cleared even when the apply failed. A second call therefore has nothing to do, and documents
  // left unbooked are sent again by the next difference export.
  lauf.buchungen.Clear();
  lauf.kennzeichen.clear();
}

// Drops the pending bookings and flags without writing anything. The documents keep their stored
// hashes and flags, so they go out again.
void TWebShop::Belegbuchungen_Verwerfen() {
  if (!FBelegLauf) return;
  TBelegLauf& lauf = *FBelegLauf;
  if (lauf.buchungen.Empty() && lauf.kennzeichen.empty()) return;
  Log().Line("Die Belegdatei hat ihr Ziel nicht erreicht: " +
             platform::FormatInt(static_cast<int64_t>(lauf.buchungen.Size())) +
             " Belegbuchungen und " +
             platform::FormatInt(static_cast<int64_t>(lauf.kennzeichen.size())) +
             " Kennzeichen \"Plattform informiert\" wurden verworfen; die Belege werden erneut "
             "gesendet.");
  lauf.buchungen.Clear();
  lauf.kennzeichen.clear();
}

}  // namespace vela::generators
