// The pure text rules of the item: the levels of a goods group, the flyer code, the remark
// conversions, the check digit of own labels and the percentage of stock.
#include "generators/webshop/WebShopItemText.h"

#include <gtest/gtest.h>

namespace vela::generators {
namespace {

// Reduces the levels to their prefixes so the results compare as plain string vectors.
std::vector<std::string> Kennungen(std::string_view pattern, std::string_view number) {
  std::vector<std::string> out;
  for (const WebShopEbene& e : Ebenen(pattern, number)) out.push_back(e.Kennung);
  return out;
}

TEST(WebShopItemText, LevelsFollowThePattern) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Kennungen("112233", "110105"), (V{"11", "1101", "110105"}));
  // Levels need not come in pairs: the runs of A, B and C end at positions 2, 5 and 6, so the
  // prefixes have those lengths.
  EXPECT_EQ(Kennungen("AABBBC", "123456"), (V{"12", "12345", "123456"}));
  // A number shorter than the pattern gives the levels it reaches.
  EXPECT_EQ(Kennungen("112233", "1101"), (V{"11", "1101"}));
  // With three digits, the second level is clamped to the whole number and the walk stops, so no
  // third level appears.
  EXPECT_EQ(Kennungen("112233", "110"), (V{"11", "110"}));
  EXPECT_EQ(Kennungen("", "110105"), V{});
  EXPECT_EQ(Kennungen("112233", ""), V{});
}

TEST(WebShopItemText, FlyerCodeLosesEveryDoubleZero) {
  EXPECT_EQ(OhneDoppelnull("A00B0"), "AB0");
  EXPECT_EQ(OhneDoppelnull("0000"), "");
  // Pairs are taken from the left, so one of three zeros remains.
  EXPECT_EQ(OhneDoppelnull("000"), "0");
  EXPECT_EQ(OhneDoppelnull("10020"), "120");
  EXPECT_EQ(OhneDoppelnull(""), "");
}

TEST(WebShopItemText, RemarkConversions) {
  struct Case {
    const char* text;
    char from, to;
    const char* expected;
  };
  for (const Case& c : {
           Case{"a & b <c> \"d\"", 'T', 'H', "a &amp; b &lt;c&gt; &quot;d&quot;"},
           Case{"a\\b{c}", 'T', 'R', "{\\rtf1\\ansi a\\\\b\\{c\\}\\par}"},
           Case{"eins\nzwei", 'T', 'R', "{\\rtf1\\ansi eins\\par\nzwei\\par}"},
           Case{"Grüße €", 'T', 'R', "{\\rtf1\\ansi Gr\\u252?\\u223?e \\u8364?\\par}"},
           Case{"😀", 'T', 'R', "{\\rtf1\\ansi \\u-10179?\\u-8704?\\par}"},
           Case{"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\gen x}A\\b B\\b0\\par C \\'e4\\u8364?}",
                'R', 'T', "AB\nC ä€"},
           Case{"{\\rtf1 a\\\\b\\{c\\}}", 'R', 'T', "a\\b{c}"},
           Case{"<p>x &amp; y&lt;z&gt; &#252;&#xFC;</p><br/>q", 'H', 'T', "x & y<z> üü\n\nq"},
           Case{"<b>a</b> &unknown; &", 'H', 'T', "a &unknown; &"},
           Case{"<i>x</i>", 'H', 'R', "{\\rtf1\\ansi x\\par}"},
           Case{"{\\rtf1 a<b}", 'R', 'H', "a&lt;b"},
           Case{"same", 'H', 'H', "same"},
       }) {
    // Names the failing case by its input text.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextKonvertieren(c.text, c.from, c.to), c.expected);
  }
}

TEST(WebShopItemText, GS1CheckDigit) {
  // Twelve digits weighted 3, 1, … from the right sum to 89, so the check digit is 1.
  EXPECT_EQ(GS1Pruefziffer("400638133393"), '1');
  EXPECT_EQ(GS1Pruefziffer("9638507"), '4');
  EXPECT_EQ(GS1Pruefziffer("03600029145"), '2');
  EXPECT_EQ(GS1Pruefziffer("1234560"), '1');
  // A zero sum gives 0, not 10.
  EXPECT_EQ(GS1Pruefziffer("0"), '0');
  EXPECT_EQ(GS1Pruefziffer("12a"), '?');
  EXPECT_EQ(GS1Pruefziffer(""), '?');
}

TEST(WebShopItemText, PercentageOfStock) {
  struct Case {
    int64_t menge;
    int prozent;
    int64_t expected;
  };
  // A percentage outside 1 to 99, including exactly 100, leaves the quantity whole. -3 at 50 per
  // cent gives -1 because division rounds toward zero.
  for (const Case& c : {Case{9, 0, 9}, Case{9, 50, 4}, Case{9, 150, 9}, Case{9, 100, 9},
                        Case{1, 50, 0}, Case{-3, 50, -1}, Case{7, -5, 7}}) {
    EXPECT_EQ(ProzentualerBestand(c.menge, c.prozent), c.expected)
        << c.menge << " at " << c.prozent << " %";
  }
}

}  // namespace
}  // namespace vela::generators
