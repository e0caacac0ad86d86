// TORB_HerstLiefArtNr2ProdId: the product that a manufacturer's or supplier's article number
// stands for. The numbers of the suite's article-number table are read once into a dictionary
// (number -> the products and bookings that carry it), rebuilt only when other number kinds are
// asked for. A number of several products gives the product of the newest booking; the decision is
// kept, so the same number asked again needs no further look-up.
//
//   TORB_HerstLiefArtNr2ProdId map;
//   TInt32Trio product;
//   if (map.HoLArtNum_2_ProdId("AB-123", true, product, false)) ...;
#pragma once

#include <compare>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "collections/IntKeys.h"
#include "collections/ORB_List.h"
#include "collections/ORB_ObjectDictionary.h"
#include "host/Tables.h"

namespace vela::generators {

// One row of the article-number table: the product and the booking that carry a number.
struct TORB_AZBCut {
  TInt32Trio ProduktID;
  std::string VorgangsID;
  friend auto operator<=>(const TORB_AZBCut&, const TORB_AZBCut&) = default;
  friend bool operator==(const TORB_AZBCut&, const TORB_AZBCut&) = default;
};

class TORB_HerstLiefArtNr2ProdId {
 public:
  TORB_HerstLiefArtNr2ProdId();
  ~TORB_HerstLiefArtNr2ProdId();
  TORB_HerstLiefArtNr2ProdId(const TORB_HerstLiefArtNr2ProdId&) = delete;
  TORB_HerstLiefArtNr2ProdId& operator=(const TORB_HerstLiefArtNr2ProdId&) = delete;

  // The product of the number (manufacturer numbers when herst, supplier numbers when lief);
  // false and an empty result when there is none. Failures are logged and give false.
  bool HoLArtNum_2_ProdId(std::string_view nr, bool herst, TInt32Trio& result, bool lief);

  // Set while the dictionary is filled: the filling stops and the dictionary is dropped.
  bool Abort = false;
  // Asked every 1000 rows while the dictionary is filled; false sets Abort.
  std::function<bool()> Weiter;

  // What the map did so far: dictionaries filled and bookings looked up.
  int Fuellungen() const { return FFuellungen; }
  int Buchungsabfragen() const { return FBuchungsabfragen; }

 private:
  using TAZBCutList = TORB_List<TORB_AZBCut>;

  void Fuelle_Dictionary_IN();
  void AZBCutList2ProdId(TAZBCutList& list, TInt32Trio& result);
  void Schluessel_Hinzufuegen(std::string_view key, const host::ArticleNumber& row);

  bool FHerstGelesen = false;
  bool FLiefGelesen = false;
  std::unique_ptr<TORB_ObjectDictionary<std::string, TAZBCutList*>> FNr2VorgangDict;
  std::unique_ptr<host::Reader<host::ArticleNumber>> FAZBFile;
  std::unique_ptr<host::Reader<host::Booking>> FBNEFile;
  int FFuellungen = 0;
  int FBuchungsabfragen = 0;
};

// The suite's product id as the import's key, and back.
inline TInt32Trio ToTrio(const host::ProductId& p) {
  return {p.a, p.b, p.c};
}
inline host::ProductId ToProductId(const TInt32Trio& t) {
  return {t.Int1, t.Int2, t.Int3};
}

}  // namespace vela::generators
