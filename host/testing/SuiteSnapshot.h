// Test support: every family of a suite as text, read through its administration; equal
// snapshots, equal suites.
#pragma once

#include <map>
#include <string>
#include <type_traits>
#include <variant>

#include "host/Host.h"
#include "host/SuiteAdmin.h"

namespace vela::testing {

// Every family's records, as one text per family.
inline std::map<std::string, std::string> Snapshot(host::Host& suite) {
  std::map<std::string, std::string> out;
  for (const auto& f : suite.Admin().Families()) {
    std::string& text = out[f.name];
    suite.Admin().ReadFamily(f.name, [&](std::span<const host::FieldValue> rec) {
      for (const auto& v : rec) {
        std::visit(
            [&](const auto& x) {
              using T = std::decay_t<decltype(x)>;
              if constexpr (std::is_same_v<T, std::monostate>) {
                text += "null";
              } else if constexpr (std::is_same_v<T, std::string>) {
                text += x;
              } else {
                text += std::to_string(x);
              }
            },
            v.Get());
        text += '|';
      }
      text += '\n';
    });
  }
  return out;
}

}  // namespace vela::testing
