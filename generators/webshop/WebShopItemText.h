// The pure text rules of the web-shop item: the levels of a goods group, the flyer code, the
// conversion of remarks between text, RTF and HTML, the check digit of own labels and the
// percentage of stock.
//
//   Ebenen("112233", "110100")           // {"11", "1101", "110100"}
//   TextKonvertieren("a<b", 'T', 'H')    // "a&lt;b"
//   GS1Pruefziffer("40063813339")        // '1'
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vela::generators {

struct WebShopEbene {
  std::string Kennung;  // the group number's prefix up to the level's last digit position
};

// The levels of a group number by its system's pattern (one character per digit position naming
// its level): level k ends at the last position of the k-th level named. A number shorter than
// the pattern gives the levels it reaches.
std::vector<WebShopEbene> Ebenen(std::string_view pattern, std::string_view number);

// The flyer code with every "00" removed, from left to right.
std::string OhneDoppelnull(std::string_view code);

// A remark from its stored format to another: 'T' text, 'R' RTF, 'H' HTML. To text, RTF control
// words and groups and HTML tags are removed and entities decoded; from text, HTML escapes
// & < > " and RTF escapes \ { } with non-ASCII characters as \uN? and every line ended by \par,
// the whole in {\rtf1\ansi ...}. Between RTF and HTML the way leads through text. Lines are
// separated by LF.
std::string TextKonvertieren(std::string_view text, char from, char to);

// The GS1 mod-10 check digit over a string of digits ('?' for one that is not all digits).
char GS1Pruefziffer(std::string_view digits);

// A quantity reduced to a share in per cent: 0 (or below) and 100 and above leave it as it is;
// 1 to 99 reduce it, rounded toward zero.
int64_t ProzentualerBestand(int64_t menge, int prozent);

}  // namespace vela::generators
