#include "host/Documents.h"

namespace vela::host {

char Gs1CheckDigit(std::string_view digits) {
  // Weights 3 and 1 alternate from the rightmost digit on.
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = weight == 3 ? 1 : 3;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace vela::host
