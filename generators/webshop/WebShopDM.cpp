/*
 * Selects the document keys the shop export sends. Bestellungen_Laden queries the list server,
 * filters each row as it streams in, and BelegId_4_Export turns the row into the key to export; a
 * set keeps each key to one entry. The servers are made on first use through Docs(). Merken and
 * Glied share kette_, a fixed table of chain links: rows are stored as they pass, and Vorgaenger
 * reads predecessors from it before asking the edit server.
 */
#include "generators/webshop/WebShopDM.h"

#include <algorithm>

#include "framework/Guarded.h"
#include "host/Host.h"

namespace vela::generators {

using framework::Guarded;

namespace {

// The third part of a key is always 0, and Beleg drops it again.
TIntTrio Schluessel(const host::DocumentKey& k) {
  return {k.client_no, static_cast<int32_t>(k.id), 0};
}

host::DocumentKey Beleg(const TIntTrio& k) {
  return {k.Int1, k.Int2};
}

}  // namespace

// docs_ comes from the constructor; when it is null, the installed host's services are looked up
// on the first call and kept.
host::DocumentServices& TdmWebshop::Docs() {
  if (!docs_) docs_ = &host::Current().Documents();
  return *docs_;
}

bool TdmWebshop::BelegServer_Verfuegbar() {
  return Guarded(
      "TdmWebshop.BelegServer_Verfuegbar", [&] { return Docs().Available(); }, false);
}

host::DocumentListServer& TdmWebshop::BKListeServer_GoC() {
  if (!list_) list_ = Docs().ListServer();
  return *list_;
}

host::DocumentEditServer& TdmWebshop::BelegEditServerEBS_GoC() {
  if (!edit_) edit_ = Docs().EditServer();
  return *edit_;
}

bool TdmWebshop::NurEinBelegProKette(const std::set<int>& exported_kinds) {
  // Only kinds 1 to 35 are counted: {5, 33} gives 2 (true), while {5, 40} gives 1 (false).
  return std::count_if(exported_kinds.begin(), exported_kinds.end(),
                       [](int k) { return k >= 1 && k <= 35; }) > 1;
}

std::optional<host::DocumentChainLink> TdmWebshop::Glied(const host::DocumentKey& key) {
  if (!kette_.empty()) {
    // The slot is id mod 16384, so ids 6 and 16390 share slot 6. The stored key is compared so
    // that another document in the slot is not taken.
    const host::DocumentChainLink& l = kette_[static_cast<uint64_t>(key.id) % kKettenPlaetze];
    if (l.key == key) return l;
  }
  // On a miss the link is loaded and cached, replacing whatever held its slot.
  std::optional<host::DocumentChainLink> l = BelegEditServerEBS_GoC().LoadChainLink(key);
  if (l) Merken(*l);
  return l;
}

void TdmWebshop::Merken(const host::DocumentChainLink& link) {
  if (kette_.empty()) kette_.resize(kKettenPlaetze);
  kette_[static_cast<uint64_t>(link.key.id) % kKettenPlaetze] = link;
}

TIntTrio TdmWebshop::VorgaengerPruefen(TIntTrio key, const std::set<int>& exported_kinds,
                                       const std::string& from) {
  std::optional<host::DocumentChainLink> start = Glied(Beleg(key));
  // A document with no chain link keeps its own key.
  return start ? Vorgaenger(key, std::move(*start), exported_kinds, from) : key;
}

TIntTrio TdmWebshop::Vorgaenger(TIntTrio key, host::DocumentChainLink kopf,
                                const std::set<int>& exported_kinds, const std::string& from) {
  // The documents met on the walk: a short chain is searched in a small list, a long one in a
  // hash set.
  std::vector<int64_t> gesehen{key.Int2};
  std::unordered_set<int64_t> viele;
  // Returns true only for an id not met before. After 33 ids the list is copied into the hash set,
  // and from then on only the set grows.
  auto neu = [&](int64_t id) {
    if (viele.empty()) {
      if (std::find(gesehen.begin(), gesehen.end(), id) != gesehen.end()) return false;
      gesehen.push_back(id);
      if (gesehen.size() > 32) viele.insert(gesehen.begin(), gesehen.end());
      return true;
    }
    return viele.insert(id).second;
  };
  while (kopf.predecessor_id != 0) {
    if (!neu(kopf.predecessor_id)) break;
    std::optional<host::DocumentChainLink> vor = Glied({kopf.key.client_no, kopf.predecessor_id});
    // The walk stops at a link that cannot be loaded or at one dated before from; "YYYY-MM-DD"
    // strings compare in date order.
    if (!vor || (!from.empty() && vor->date < from)) break;
    // Other kinds are passed over without becoming the key, so the key ends as the last exported
    // document reached going back.
    if (exported_kinds.contains(vor->kind)) key = Schluessel(vor->key);
    kopf = std::move(*vor);
  }
  return key;
}

std::optional<TIntTrio> TdmWebshop::BelegId_4_Export(const host::DocumentListRow& row,
                                                     const std::set<int>& exported_kinds,
                                                     bool one_per_chain, const std::string& from) {
  // The row is the document's chain link already.
  host::DocumentChainLink link{row.key, row.kind, row.date, row.base_document_id,
                               row.predecessor_id};
  Merken(link);
  TIntTrio key = Schluessel(row.key);
  // A row with no base document, or whose base cannot be loaded, is skipped.
  if (!exported_kinds.contains(row.kind)) {
    // Not a kind the shop is sent: the document it is based on stands for it.
    if (row.base_document_id == 0) return std::nullopt;
    std::optional<host::DocumentChainLink> basis = Glied({row.key.client_no, row.base_document_id});
    if (!basis) return std::nullopt;
    key = Schluessel(basis->key);
    link = std::move(*basis);
  }
  // link now belongs to the document key names, so the walk starts from there.
  if (one_per_chain) key = Vorgaenger(key, std::move(link), exported_kinds, from);
  return key;
}

TORB_List<TIntTrio> TdmWebshop::Bestellungen_Laden(bool /*flag*/, const std::set<int>& origins,
                                                   const std::string& from, const std::string& to,
                                                   const std::set<int>& listed_kinds,
                                                   const std::set<int>& exported_kinds,
                                                   const std::vector<int64_t>& customers,
                                                   const std::vector<int>& stores,
                                                   const TFortschritt& progress) {
  TORB_List<TIntTrio> out;
  Guarded("TdmWebshop.Bestellungen_Laden", [&] {
    // With no exported kinds, or no document server, the list stays empty.
    if (exported_kinds.empty() || !BelegServer_Verfuegbar()) return;
    const bool one_per_chain = NurEinBelegProKette(exported_kinds);
    host::DocumentListQuery q;
    q.kinds.assign(listed_kinds.begin(), listed_kinds.end());
    q.from_date = from;
    q.to_date = to;
    // A single value filters in the query; the sets are filled only for two or more, and an empty
    // set filters nothing.
    if (customers.size() == 1) q.customer_partner_no = customers.front();
    if (stores.size() == 1) q.booking_branch_no = stores.front();
    const std::unordered_set<int64_t> kunden =
        customers.size() > 1 ? std::unordered_set<int64_t>(customers.begin(), customers.end())
                             : std::unordered_set<int64_t>{};
    const std::unordered_set<int> filialen =
        stores.size() > 1 ? std::unordered_set<int>(stores.begin(), stores.end())
                          : std::unordered_set<int>{};
    // The keys already in the list, so that each is added once without a search of the list.
    std::unordered_set<TIntTrio> drin;
    // Each row is resolved while the list is read: memory holds the keys, not the rows.
    for (auto rows = BKListeServer_GoC().List(q); rows->Next();) {
      const host::DocumentListRow& r = rows->Current();
      // A cancel clears what was gathered, so the caller never gets a partial list.
      if (progress && !progress()) {
        out.Clear();
        return;
      }
      // When origins are given, any origin of 56 or above is dropped even if it is listed.
      if (!origins.empty() && (r.origin >= 56 || !origins.contains(r.origin))) continue;
      if (!kunden.empty() && !kunden.contains(r.customer_partner_no)) continue;
      if (!filialen.empty() && !filialen.contains(r.booking_branch_no)) continue;
      std::optional<TIntTrio> key = BelegId_4_Export(r, exported_kinds, one_per_chain, from);
      // Only the first insert of a key succeeds, so out keeps the order in which keys first
      // appear.
      if (key && drin.insert(*key).second) out.Add(*key);
    }
  });
  return out;
}

}  // namespace vela::generators
