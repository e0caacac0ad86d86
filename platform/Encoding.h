// Text encodings for files whose receivers expect the suite's 8-bit code page (Windows-1252).
// Text inside the program is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vela::platform {

struct Encoded {
  std::string bytes;
  size_t replaced = 0;  // characters the code page cannot hold, written as '?'
};

// UTF-8 to Windows-1252. Malformed UTF-8 sequences count as replaced characters.
Encoded ToCp1252(std::string_view utf8);
// The same, appended to out; returns the number of replaced characters.
size_t AppendCp1252(std::string& out, std::string_view utf8);

// Windows-1252 to UTF-8 (the five unassigned bytes become U+FFFD).
std::string FromCp1252(std::string_view bytes);

// Number of characters (code points) of a UTF-8 text; malformed bytes count one each.
size_t Utf8Length(std::string_view utf8);

}  // namespace vela::platform
