// Small helpers both terminal exports (the Daude master files and the tagged terminal file) use
// in the same way: opening and closing their table readers, the day of the run, and the line
// about characters the code page could not hold. Which articles go to a terminal, with their size
// runs and prices, is the article selection (ArtikelAuswahl.h); numbers, dates, trimming and
// ASCII case come from platform/Text.h.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "framework/Guarded.h"
#include "host/Tables.h"

namespace vela::generators::terminal {

// Opens / closes a table reader of a generator's resources; a failure is logged under the
// operation's name and the other readers are still opened or closed.
template <class Rec>
void Oeffne(const std::unique_ptr<host::Reader<Rec>>& r, std::string_view operation) {
  framework::Guarded(operation, [&] {
    if (r && !r->IsOpen()) r->Open();
  });
}

template <class Rec>
void Schliesse(const std::unique_ptr<host::Reader<Rec>>& r, std::string_view operation) {
  framework::Guarded(operation, [&] {
    if (r && r->IsOpen()) r->Close();
  });
}

// Today's local date as "YYYY-MM-DD" (the program's clock, platform::Now()).
std::string HeuteText();

// The information line for characters the suite's 8-bit code page cannot hold.
std::string ErsetzteZeichenText(size_t replaced, std::string_view file_name);

}  // namespace vela::generators::terminal
