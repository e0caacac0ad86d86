/*
 * Converts product ids to and from their dash-joined text and normalises article-number keys. The
 * identifier resolver tries the virtual lookups in a fixed order and returns the first product
 * found.
 */
#include "host/tables/Bookings.h"

#include <charconv>

#include "platform/Text.h"

namespace vela::host {

std::string ProductIdText(const ProductId& id) {
  std::string out;
  platform::AppendInt(out, id.a);
  out += '-';
  platform::AppendInt(out, id.b);
  out += '-';
  platform::AppendInt(out, id.c);
  return out;
}

std::optional<ProductId> ParseProductIdText(std::string_view text) {
  int32_t parts[3] = {0, 0, 0};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    // The third part runs to the end of the text, so "1-2-3-4" fails the digit check on "3-4".
    const size_t end = i < 2 ? text.find('-', at) : text.size();
    // Each part must have 1 to 10 characters. An empty part, a missing dash or an eleventh digit
    // gives nothing.
    if (end == std::string_view::npos || end == at || end - at > 10) return std::nullopt;
    for (size_t k = at; k < end; ++k) {
      if (text[k] < '0' || text[k] > '9') return std::nullopt;
    }
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data() + at, text.data() + end, v);
    // Ten digits can exceed INT32_MAX (9999999999), so the value is read as int64_t and checked
    // before narrowing.
    if (ec != std::errc() || p != text.data() + end || v > INT32_MAX) return std::nullopt;
    parts[i] = static_cast<int32_t>(v);
    at = end + 1;
  }
  return ProductId{parts[0], parts[1], parts[2]};
}

std::string NormalizeArticleNumberKey(std::string_view number) {
  return platform::ToUpperAscii(platform::Trim(number));
}

std::optional<ProductId> BookingTables::ResolveArticleIdentifier(std::string_view text) {
  if (auto p = ProductOfArticleNumber(text)) return p;
  if (text.size() == kBookingNoLength) {
    if (auto p = ProductOfLabelNumber(text)) return p;
    // A 12-character text whose label lookup finds nothing is tried again by its first 9
    // characters as an article number.
    if (auto p = ProductOfArticleNumber(text.substr(0, 9))) return p;
  }
  // A well-formed product-id text counts only when an article has it; otherwise the bar-code
  // lookup gets the text.
  if (auto id = ParseProductIdText(text); id && ProductExists(*id)) return id;
  return ProductOfOtherIdentifier(text);
}

}  // namespace vela::host
