/*
 * Maps a manufacturer's or supplier's article number to a product by reading the host's
 * article-number table once into a dictionary keyed by the normalized number, where each entry is
 * a list of product and booking pairs. HoLArtNum_2_ProdId records which number kinds are wanted,
 * drops the dictionary when that choice changes, and lets Fuelle_Dictionary_IN rebuild it.
 * AZBCutList2ProdId then reduces the number's list to one product: it keeps the single product
 * when all rows agree, and otherwise takes the product of the newest booking. It shrinks the list
 * to that one entry, so asking again needs no booking look-up. Both table readers are created
 * lazily, kept between calls, and closed after each pass.
 */
#include "generators/imports/ArtVodoveTools.h"

#include "framework/Guarded.h"
#include "host/Host.h"

namespace vela::generators {

using framework::Guarded;

TORB_HerstLiefArtNr2ProdId::TORB_HerstLiefArtNr2ProdId() = default;

// Each reset runs in its own Guarded call, so a failure in one does not skip the others. The
// dictionary goes first, and it owns the cut lists.
TORB_HerstLiefArtNr2ProdId::~TORB_HerstLiefArtNr2ProdId() {
  Guarded("TORB_HerstLiefArtNr2ProdId.Destroy", [&] { FNr2VorgangDict.reset(); });
  Guarded("TORB_HerstLiefArtNr2ProdId.Destroy", [&] { FAZBFile.reset(); });
  Guarded("TORB_HerstLiefArtNr2ProdId.Destroy", [&] { FBNEFile.reset(); });
}

bool TORB_HerstLiefArtNr2ProdId::HoLArtNum_2_ProdId(std::string_view nr, bool herst,
                                                    TInt32Trio& result, bool lief) {
  // Cleared before the guard, so every false return, including one after a failure inside Guarded,
  // leaves an empty trio.
  result = {};
  return Guarded(
      "TORB_HerstLiefArtNr2ProdId.HoLArtNum_2_ProdId",
      [&] {
        // Cleared on each call; otherwise an abort left from an earlier fill would drop the new
        // dictionary at its first row.
        Abort = false;
        // Keys built for one combination are wrong for another. For example, a dictionary filled
        // for manufacturer numbers only lacks the supplier keys, so a change in either flag drops
        // it for a rebuild.
        if (herst != FHerstGelesen || lief != FLiefGelesen) FNr2VorgangDict.reset();
        FHerstGelesen = herst;
        FLiefGelesen = lief;
        Fuelle_Dictionary_IN();
        // Still null when the fill was aborted or neither kind was asked for.
        if (!FNr2VorgangDict) return false;
        TAZBCutList* list = nullptr;
        // The number is normalized the same way as the stored keys, so spelling differences that
        // the normalization removes still match.
        if (!FNr2VorgangDict->TryGetValue(host::NormalizeArticleNumberKey(nr), list) || !list) {
          return false;
        }
        AZBCutList2ProdId(*list, result);
        // An all-zero trio counts as no product, and the caller gets false.
        return result != TInt32Trio{};
      },
      false);
}

void TORB_HerstLiefArtNr2ProdId::Fuelle_Dictionary_IN() {
  Guarded("TORB_HerstLiefArtNr2ProdId.Fuelle_Dictionary_IN", [&] {
    // Filled at most once until dropped. With neither kind asked for, there is nothing to key by,
    // and the dictionary stays null.
    if (FNr2VorgangDict || (!FHerstGelesen && !FLiefGelesen)) return;
    FNr2VorgangDict = std::make_unique<TORB_ObjectDictionary<std::string, TAZBCutList*>>(
        TORB_DictionaryOwnerships::OwnsValues);
    ++FFuellungen;
    if (!FAZBFile) FAZBFile = host::Current().Data().ArticleNumbers();
    FAZBFile->Open();
    // Closes the reader on every way out of the lambda, including the abort return and exceptions.
    struct Close {
      host::Reader<host::ArticleNumber>& rd;
      ~Close() { rd.Close(); }
    } close{*FAZBFile};
    int64_t rows = 0;
    for (bool ok = FAZBFile->First(); ok; ok = FAZBFile->Next()) {
      // Weiter is asked only at rows 1000, 2000 and so on. Abort is checked on every row, because
      // it can also be set from outside during the fill.
      if (++rows % 1000 == 0 && Weiter && !Weiter()) Abort = true;
      if (Abort) {
        // A partly filled dictionary would miss numbers, so it is dropped; the next call starts
        // the fill again from the first row.
        FNr2VorgangDict.reset();
        return;
      }
      const host::ArticleNumber& row = FAZBFile->Current();
      const std::string h = host::NormalizeArticleNumberKey(row.manufacturer_no);
      const std::string l = host::NormalizeArticleNumberKey(row.supplier_no);
      // When both numbers normalize alike, or there is no supplier number, the row goes under the
      // manufacturer key whatever the flags. So a supplier-only look-up still finds a row whose
      // two numbers are equal.
      if (h == l || l.empty()) {
        Schluessel_Hinzufuegen(h, row);
      } else {
        if (FHerstGelesen) Schluessel_Hinzufuegen(h, row);
        if (FLiefGelesen) Schluessel_Hinzufuegen(l, row);
      }
    }
  });
}

void TORB_HerstLiefArtNr2ProdId::Schluessel_Hinzufuegen(std::string_view key,
                                                        const host::ArticleNumber& row) {
  const std::string k = host::NormalizeArticleNumberKey(key);
  if (k.empty()) return;
  TAZBCutList* list = nullptr;
  // The dictionary owns its values, so the raw pointer taken before the move stays valid after
  // Add.
  if (!FNr2VorgangDict->TryGetValue(k, list) || !list) {
    auto fresh = std::make_unique<TAZBCutList>();
    list = fresh.get();
    FNr2VorgangDict->Add(k, std::move(fresh));
  }
  list->Add(TORB_AZBCut{ToTrio(row.product), row.booking_no});
}

void TORB_HerstLiefArtNr2ProdId::AZBCutList2ProdId(TAZBCutList& list, TInt32Trio& result) {
  result = {};
  if (list.IsEmpty()) return;
  bool einheitlich = true;
  for (const TORB_AZBCut& c : list) einheitlich = einheitlich && c.ProduktID == list[0].ProduktID;
  if (einheitlich) {
    // Keeps one entry, so the next look-up of this number ends at the uniform check.
    if (list.Count() > 1) list.DeleteRange(1, list.Count() - 1);
    result = list[0].ProduktID;
    return;
  }
  if (!FBNEFile) FBNEFile = host::Current().Data().Bookings();
  FBNEFile->Open();
  struct Close {
    host::Reader<host::Booking>& rd;
    ~Close() { rd.Close(); }
  } close{*FBNEFile};
  std::string neuestes;
  std::optional<TORB_AZBCut> gewaehlt;
  for (const TORB_AZBCut& c : list) {
    ++FBuchungsabfragen;
    // Bookings that are not found are skipped. If none is found, the result stays empty and the
    // list is left whole, so the bookings are read again next time.
    if (!FBNEFile->Find({c.VorgangsID})) continue;
    const host::Booking& b = FBNEFile->Current();
    // Dates are compared as text. The first booking found is always taken, and a later one
    // replaces it only when its date is greater; on a tie the earlier entry stays. The product is
    // taken from the booking, not from the list entry.
    if (!gewaehlt || b.date > neuestes) {
      neuestes = b.date;
      gewaehlt = TORB_AZBCut{ToTrio(b.product), c.VorgangsID};
    }
  }
  if (!gewaehlt) return;
  // The decision stays with the number for the rest of the run.
  list.Clear();
  list.Add(*gewaehlt);
  result = gewaehlt->ProduktID;
}

}  // namespace vela::generators
