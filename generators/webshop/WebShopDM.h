// TdmWebshop: the web-shop export's data module for the document export. It holds the suite's
// document list and edit servers (made on first use) and selects the documents to export: the
// documents of some kinds in a period, each turned into the document of its chain that the shop
// is sent (the oldest order of an exported kind within the period), each key once.
//
//   TdmWebshop dm;
//   TORB_List<TIntTrio> keys = dm.Bestellungen_Laden(false, {}, "2026-11-13", "2026-12-13",
//       {5, 13, 14, 26, 33}, {5, 33}, {}, {}, [&] { return !cancelled(); });
//
// A key is (client_no, document id, 0). Failures are logged under "TdmWebshop.<operation>" and
// give the neutral result (an empty list).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "collections/IntKeys.h"
#include "collections/ORB_List.h"
#include "host/Documents.h"

namespace vela::generators {

class TdmWebshop {
 public:
  // Asked once per listed row; false cancels the selection.
  using TFortschritt = std::function<bool()>;

  // The documents of docs, or of the installed host when null.
  explicit TdmWebshop(host::DocumentServices* docs = nullptr) : docs_(docs) {}

  // Whether the suite serves documents.
  bool BelegServer_Verfuegbar();
  host::DocumentListServer& BKListeServer_GoC();
  host::DocumentEditServer& BelegEditServerEBS_GoC();

  // The keys to export, in the order the list server gives the rows (date, then id). flag has no
  // effect. origins empty: every origin. from/to: "YYYY-MM-DD", an empty from is open. One
  // customer or store goes into the server's query; two or more filter the rows afterwards.
  // A cancel in progress gives the empty list; so does an unavailable server.
  TORB_List<TIntTrio> Bestellungen_Laden(bool flag, const std::set<int>& origins,
                                         const std::string& from, const std::string& to,
                                         const std::set<int>& listed_kinds,
                                         const std::set<int>& exported_kinds,
                                         const std::vector<int64_t>& customers,
                                         const std::vector<int>& stores,
                                         const TFortschritt& progress);

  // True when more than one of the kinds 1 to 35 is exported: one document per chain.
  static bool NurEinBelegProKette(const std::set<int>& exported_kinds);
  // The key a listed row is exported as: its own document, or its base document when its kind is
  // not exported; then, one per chain, the oldest exported predecessor within the period.
  std::optional<TIntTrio> BelegId_4_Export(const host::DocumentListRow& row,
                                           const std::set<int>& exported_kinds, bool one_per_chain,
                                           const std::string& from);
  // Walks back the predecessors of key while they are dated from on; every one of an exported
  // kind becomes the key. A document met twice ends the walk (a looping chain).
  TIntTrio VorgaengerPruefen(TIntTrio key, const std::set<int>& exported_kinds,
                             const std::string& from);

 private:
  host::DocumentServices& Docs();
  // The walk of VorgaengerPruefen from the document key whose chain link is start.
  TIntTrio Vorgaenger(TIntTrio key, host::DocumentChainLink start,
                      const std::set<int>& exported_kinds, const std::string& from);
  // A document's chain link, from the links met lately or else from the edit server.
  std::optional<host::DocumentChainLink> Glied(const host::DocumentKey& key);
  void Merken(const host::DocumentChainLink& link);

  host::DocumentServices* docs_;
  std::unique_ptr<host::DocumentListServer> list_;
  std::unique_ptr<host::DocumentEditServer> edit_;
  // The chain links met lately, by document id. Direct-mapped, so its memory is fixed whatever
  // the number of documents: the list gives the rows in date order and a chain's documents are
  // dated close together, so most walks find their predecessors here.
  static constexpr size_t kKettenPlaetze = size_t{1} << 14;
  std::vector<host::DocumentChainLink> kette_;
};

}  // namespace vela::generators
