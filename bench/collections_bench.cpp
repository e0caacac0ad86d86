// TORB_List against std::vector and TORB_Dictionary against std::unordered_map, side by side on
// the same keys: one million distinct 32-bit keys and one million distinct short strings ("K"
// and up to 10 digits, held in place by the string), in a random order. Misses use keys that
// are not in the table. Sorted insertion moves O(n^2) elements, so it runs on the first
// 100,000 integers and 20,000 strings. Times are CPU times (the build machine is shared).
//
//   build-release/bench/collections_bench --benchmark_filter=Lookup
//
// Goals: list append within 1.2x of std::vector; dictionary lookups no slower than
// std::unordered_map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "collections/ORB_Dictionary.h"
#include "collections/ORB_Hash.h"
#include "collections/ORB_List.h"

namespace {

// Size of each key set and the item count of each full pass; MakeKeys also uses it as the offset
// for miss indexes, so indexes run up to 1,999,999, well inside int.
constexpr int kKeys = 1'000'000;

// Distinct keys: TORB_Mix32 is a bijection on 32 bits, so different indexes give different keys.
int32_t IntKey(int i) {
  // Mixed values at or above 2^31 wrap to negative int32_t (modular conversion in C++20), so the
  // integer keys span the whole signed range and sort with negatives first.
  return static_cast<int32_t>(vela::TORB_Mix32(static_cast<uint32_t>(i)));
}
// Distinct indexes give distinct mixed values and so distinct decimal texts; a mixed value of
// 4,000,000,000 would give "K4000000000", the longest form.
std::string TextKey(int i) {
  std::string key = "K";
  key += std::to_string(vela::TORB_Mix32(static_cast<uint32_t>(i)));
  return key;
}

template <class K>
struct TKeySet {
  std::vector<K> Hits;      // kKeys distinct keys in random order
  std::vector<K> Misses;    // kKeys other keys
  std::vector<K> Shuffled;  // Hits in another order, for lookups
};

// Hit i comes from index i and miss i from index i + kKeys; as the mix is a bijection, the two
// index ranges never give the same key, so every miss probe fails. The fixed seed 42 gives the
// same lookup order on every run with the same standard library.
template <class K, class Make>
TKeySet<K> MakeKeys(Make make) {
  TKeySet<K> set;
  set.Hits.reserve(kKeys);
  set.Misses.reserve(kKeys);
  for (int i = 0; i < kKeys; ++i) {
    set.Hits.push_back(make(i));
    set.Misses.push_back(make(i + kKeys));
  }
  set.Shuffled = set.Hits;
  std::shuffle(set.Shuffled.begin(), set.Shuffled.end(), std::mt19937(42));
  return set;
}

// Built on the first call and kept for the program's life, so every benchmark of one key type
// probes the same keys; C++ makes this static initialization thread-safe.
const TKeySet<int32_t>& Ints() {
  static const TKeySet<int32_t> keys = MakeKeys<int32_t>(IntKey);
  return keys;
}

const TKeySet<std::string>& Texts() {
  static const TKeySet<std::string> keys = MakeKeys<std::string>(TextKey);
  return keys;
}

// Chosen at compile time: int32_t gets the integer set and every other K the text set, which only
// type-checks for std::string.
template <class K>
const TKeySet<K>& Keys() {
  if constexpr (std::is_same_v<K, int32_t>) {
    return Ints();
  } else {
    return Texts();
  }
}

// --- List against vector ------------------------------------------------------------------

template <class K>
void BM_List_Append(benchmark::State& state) {
  const auto& keys = Keys<K>().Hits;
  // A fresh list each iteration, so the timed cost includes every growth step from empty up to
  // kKeys elements; DoNotOptimize on begin() keeps the filled list from being discarded.
  for (auto _ : state) {
    vela::TORB_List<K> list;
    for (const K& key : keys) list.Add(key);
    benchmark::DoNotOptimize(list.begin());
  }
  // Each iteration appends kKeys keys, so items per second is appends per second.
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class K>
void BM_Vector_Append(benchmark::State& state) {
  const auto& keys = Keys<K>().Hits;
  for (auto _ : state) {
    std::vector<K> vector;
    for (const K& key : keys) vector.push_back(key);
    benchmark::DoNotOptimize(vector.data());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

// The same appends into a container reached through a reference, as generators hold their
// lists (fields of an object). A local std::vector that is never passed anywhere keeps its
// pointers in registers; the list, whose address reaches its notification hook, cannot.
template <class C, class K>
[[gnu::noinline]] void AppendAll(C& container, const std::vector<K>& keys) {
  // The requires-expression picks push_back for std::vector and Add for TORB_List, so one body
  // serves both; noinline keeps the container behind a reference for the whole loop.
  if constexpr (requires { container.push_back(keys[0]); }) {
    for (const K& key : keys) container.push_back(key);
  } else {
    for (const K& key : keys) container.Add(key);
  }
}

template <class K>
void BM_List_AppendField(benchmark::State& state) {
  const auto& keys = Keys<K>().Hits;
  for (auto _ : state) {
    vela::TORB_List<K> list;
    AppendAll(list, keys);
    benchmark::DoNotOptimize(list.begin());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class K>
void BM_Vector_AppendField(benchmark::State& state) {
  const auto& keys = Keys<K>().Hits;
  for (auto _ : state) {
    std::vector<K> vector;
    AppendAll(vector, keys);
    benchmark::DoNotOptimize(vector.data());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class K>
void BM_List_SortedInsert(benchmark::State& state) {
  const auto& keys = Keys<K>().Hits;
  // Only the first count hits are inserted; Arg supplies 100,000 or 20,000, and count must not
  // exceed kKeys.
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    vela::TORB_List<K> list;
    for (std::size_t i = 0; i < count; ++i) list.AddToSortedList_IfNotContained(keys[i]);
    benchmark::DoNotOptimize(list.begin());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class K>
void BM_Vector_SortedInsert(benchmark::State& state) {
  const auto& keys = Keys<K>().Hits;
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::vector<K> vector;
    for (std::size_t i = 0; i < count; ++i) {
      // Binary search for the insertion point, then an insert that shifts every later element; the
      // equality test matches the list's if-not-contained rule, though the distinct hits never
      // meet an equal key.
      const auto at = std::lower_bound(vector.begin(), vector.end(), keys[i]);
      if (at == vector.end() || *at != keys[i]) vector.insert(at, keys[i]);
    }
    benchmark::DoNotOptimize(vector.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Searches every key and every miss in a sorted list of all keys.
template <class K>
void BM_List_BinarySearch(benchmark::State& state) {
  const auto& keys = Keys<K>();
  // The sorted list is built once outside the timed loop, so only the searches are measured.
  vela::TORB_List<K> list(keys.Hits);
  list.Sort();
  for (auto _ : state) {
    int found = 0;
    int index = 0;
    // The same index variable is passed to every call; only the returned results are summed, and
    // found keeps the searches from being optimized out.
    for (const K& key : keys.Shuffled) found += list.BinarySearch(key, index);
    for (const K& key : keys.Misses) found += list.BinarySearch(key, index);
    benchmark::DoNotOptimize(found);
  }
  // Every iteration searches kKeys hits and kKeys misses.
  state.SetItemsProcessed(state.iterations() * 2 * kKeys);
}

template <class K>
void BM_Vector_BinarySearch(benchmark::State& state) {
  const auto& keys = Keys<K>();
  std::vector<K> vector(keys.Hits);
  std::sort(vector.begin(), vector.end());
  const auto search = [&vector](const K& key) {
    const auto at = std::lower_bound(vector.begin(), vector.end(), key);
    // lower_bound returns the first element not less than key; a hit needs that element to exist
    // and equal key, so each miss adds 0 and each hit adds 1, and found ends at kKeys.
    return at != vector.end() && *at == key;
  };
  for (auto _ : state) {
    int found = 0;
    for (const K& key : keys.Shuffled) found += search(key);
    for (const K& key : keys.Misses) found += search(key);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * 2 * kKeys);
}

// --- Dictionary against unordered_map ---------------------------------------------------

template <class K>
void FillDictionary(vela::TORB_Dictionary<K, int>& dict) {
  // Values run from 0 to kKeys - 1 in Hits order, so the dictionary and the map hold the same
  // pairs and their hit lookups sum to the same total.
  int value = 0;
  for (const K& key : Keys<K>().Hits) dict.Add(key, value++);
}

template <class K>
void FillMap(std::unordered_map<K, int>& map) {
  int value = 0;
  for (const K& key : Keys<K>().Hits) map.emplace(key, value++);
}

template <class K>
void BM_Dictionary_Insert(benchmark::State& state) {
  // Builds the key set before the timed loop, so the first iteration does not pay for generating
  // the keys.
  Keys<K>();
  for (auto _ : state) {
    vela::TORB_Dictionary<K, int> dict;
    FillDictionary(dict);
    // Moving the table into drop inside the paused block runs its destructor outside the measured
    // time; dict is not used again after the move.
    benchmark::DoNotOptimize(dict.Count());
    state.PauseTiming();  // freeing the table is not part of the insertion
    { vela::TORB_Dictionary<K, int> drop(std::move(dict)); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class K>
void BM_UnorderedMap_Insert(benchmark::State& state) {
  Keys<K>();
  for (auto _ : state) {
    std::unordered_map<K, int> map;
    FillMap(map);
    benchmark::DoNotOptimize(map.size());
    state.PauseTiming();
    { std::unordered_map<K, int> drop(std::move(map)); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class K, bool Hit>
void BM_Dictionary_Lookup(benchmark::State& state) {
  vela::TORB_Dictionary<K, int> dict;
  FillDictionary(dict);
  // Hit selects Shuffled so probes do not follow insertion order; no miss key is in the table, so
  // with Misses the sum stays 0.
  const auto& probes = Hit ? Keys<K>().Shuffled : Keys<K>().Misses;
  for (auto _ : state) {
    // long long because the hit sum is 0 + 1 + ... + 999,999 = 499,999,500,000, beyond int.
    long long sum = 0;
    int value = 0;
    for (const K& key : probes)
      if (dict.TryGetValue(key, value)) sum += value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class K, bool Hit>
void BM_UnorderedMap_Lookup(benchmark::State& state) {
  std::unordered_map<K, int> map;
  FillMap(map);
  const auto& probes = Hit ? Keys<K>().Shuffled : Keys<K>().Misses;
  for (auto _ : state) {
    long long sum = 0;
    for (const K& key : probes) {
      const auto at = map.find(key);
      if (at != map.end()) sum += at->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class K>
void BM_Dictionary_Remove(benchmark::State& state) {
  for (auto _ : state) {
    // Filling and freeing run while timing is paused, so only the kKeys removals are timed; the
    // table lives on the heap so reset() can destroy it inside the paused part.
    state.PauseTiming();
    auto dict = std::make_unique<vela::TORB_Dictionary<K, int>>();
    FillDictionary(*dict);
    state.ResumeTiming();
    for (const K& key : Keys<K>().Shuffled) dict->Remove(key);
    benchmark::DoNotOptimize(dict->Count());
    state.PauseTiming();
    dict.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class K>
void BM_UnorderedMap_Remove(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto map = std::make_unique<std::unordered_map<K, int>>();
    FillMap(*map);
    state.ResumeTiming();
    for (const K& key : Keys<K>().Shuffled) map->erase(key);
    benchmark::DoNotOptimize(map->size());
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

using Text = std::string;

// Registers a list or dictionary benchmark and its standard counterpart with the same template
// arguments, both in milliseconds, so they appear side by side; the extra arguments are the key
// type and, for lookups, the hit flag.
#define VELA_PAIR(LIST, STD, ...)                                       \
  BENCHMARK_TEMPLATE(LIST, __VA_ARGS__)->Unit(benchmark::kMillisecond); \
  BENCHMARK_TEMPLATE(STD, __VA_ARGS__)->Unit(benchmark::kMillisecond)

VELA_PAIR(BM_List_Append, BM_Vector_Append, int32_t);
VELA_PAIR(BM_List_Append, BM_Vector_Append, Text);
VELA_PAIR(BM_List_AppendField, BM_Vector_AppendField, int32_t);
VELA_PAIR(BM_List_AppendField, BM_Vector_AppendField, Text);
// Arg becomes state.range(0), the number of hits each iteration inserts.
BENCHMARK_TEMPLATE(BM_List_SortedInsert, int32_t)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Vector_SortedInsert, int32_t)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_List_SortedInsert, Text)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Vector_SortedInsert, Text)->Arg(20'000)->Unit(benchmark::kMillisecond);
VELA_PAIR(BM_List_BinarySearch, BM_Vector_BinarySearch, int32_t);
VELA_PAIR(BM_List_BinarySearch, BM_Vector_BinarySearch, Text);

VELA_PAIR(BM_Dictionary_Insert, BM_UnorderedMap_Insert, int32_t);
VELA_PAIR(BM_Dictionary_Insert, BM_UnorderedMap_Insert, Text);
// true probes the shuffled hits, false the misses.
VELA_PAIR(BM_Dictionary_Lookup, BM_UnorderedMap_Lookup, int32_t, true);
VELA_PAIR(BM_Dictionary_Lookup, BM_UnorderedMap_Lookup, Text, true);
VELA_PAIR(BM_Dictionary_Lookup, BM_UnorderedMap_Lookup, int32_t, false);
VELA_PAIR(BM_Dictionary_Lookup, BM_UnorderedMap_Lookup, Text, false);
VELA_PAIR(BM_Dictionary_Remove, BM_UnorderedMap_Remove, int32_t);
VELA_PAIR(BM_Dictionary_Remove, BM_UnorderedMap_Remove, Text);

}  // namespace
