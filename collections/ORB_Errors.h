// Exceptions raised by the TORB_ containers, next to the standard ones they also use:
// std::out_of_range for an index or capacity outside its range, std::length_error for a list or
// table that cannot grow any further (or a negative capacity request), std::bad_alloc when memory
// runs out.
//
//   try { dict.Add(key, value); } catch (const vela::TORB_EDuplicateKey& e) { ... }
#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>

namespace vela {

// Add of a key that the dictionary already holds. Nothing was changed.
class TORB_EDuplicateKey : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Read, write or pointer access by a key that the dictionary does not hold. Nothing was changed.
// Derives from std::out_of_range, as std::map::at does.
class TORB_EKeyNotFound : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// An owning dictionary asked to own keys or values that are not object pointers.
class TORB_EInvalidCast : public std::bad_cast {
 public:
  explicit TORB_EInvalidCast(const char* what) : FWhat(what) {}
  const char* what() const noexcept override { return FWhat; }

 private:
  const char* FWhat;  // a string literal
};

namespace orb_detail {

[[noreturn]] inline void ThrowIndexOutOfRange(const char* operation, long long index,
                                              long long count) {
  throw std::out_of_range(std::string(operation) + ": index " + std::to_string(index) +
                          " out of range (count " + std::to_string(count) + ")");
}

[[noreturn]] inline void ThrowOutOfRange(const char* message) {
  throw std::out_of_range(message);
}

[[noreturn]] inline void ThrowCapacity(const char* message) {
  throw std::length_error(message);
}

}  // namespace orb_detail
}  // namespace vela
