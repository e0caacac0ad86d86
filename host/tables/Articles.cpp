/*
 * Finds a size run's position by a linear search, and checks EAN-8, EAN-13 and UPC-A codes: first
 * by their length, then by a shared GS1 check-digit test over all digits.
 */
#include "host/tables/Articles.h"

#include <string_view>

namespace vela::host {

const SizePosition* SizeRun::At(int position) const {
  for (const auto& p : positions) {
    if (p.position == position) return &p;
  }
  return nullptr;
}

namespace {
bool Gs1CheckDigitValid(std::string_view code) {
  int sum = 0;
  // Weights 3 and 1 alternate from the digit left of the check digit.
  for (size_t i = 0; i + 1 < code.size(); ++i) {
    char c = code[code.size() - 2 - i];
    if (c < '0' || c > '9') return false;
    sum += (c - '0') * (i % 2 == 0 ? 3 : 1);
  }
  char check = code.back();
  if (check < '0' || check > '9') return false;
  // Example: for 96385074 the weighted sum is 86, so the check digit must be (10-6)%10 = 4. The
  // outer %10 turns a sum ending in 0 into check digit 0.
  return (10 - sum % 10) % 10 == check - '0';
}
}  // namespace

bool EanCheck(std::string_view code) {
  return (code.size() == 8 || code.size() == 13) && Gs1CheckDigitValid(code);
}

bool UpcCheck(std::string_view code) {
  return code.size() == 12 && Gs1CheckDigitValid(code);
}

}  // namespace vela::host
