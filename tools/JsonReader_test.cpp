/*
 * Checks JsonReader in two ways. Tokens runs a document through the reader and renders the whole
 * token stream as one line, so each document compares against a single string. The refusal test
 * catches the JsonError of refused input and compares its message, line, column and syntax flag.
 * Most cases use the default Limits. The refusal table shrinks every limit so that a few bytes
 * cross it. Skip is checked on a reader driven by hand, token by token.
 */
#include "tools/JsonReader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vela::tools {
namespace {

using Token = JsonReader::Token;

// The tokens of a document as one line: names as n:TEXT, texts as s:TEXT, numbers as #TEXT.
std::string Tokens(const std::string& json, JsonReader::Limits limits = {}) {
  std::istringstream in(json);
  JsonReader rd(in, limits);
  std::string out;
  // Only kEnd leaves the loop. Refused input ends it by a JsonError from Next, which is not caught
  // here, so the refusal test sees the reader's own error.
  for (;;) {
    const Token t = rd.Next();
    switch (t) {
      case Token::kBeginObject:
        out += "{ ";
        break;
      case Token::kEndObject:
        out += "} ";
        break;
      case Token::kBeginArray:
        out += "[ ";
        break;
      case Token::kEndArray:
        out += "] ";
        break;
      case Token::kName:
        out += "n:" + rd.Text() + " ";
        break;
      case Token::kString:
        out += "s:" + rd.Text() + " ";
        break;
      case Token::kNumber:
        out += "#" + rd.Text() + " ";
        break;
      case Token::kTrue:
        out += "true ";
        break;
      case Token::kFalse:
        out += "false ";
        break;
      case Token::kNull:
        out += "null ";
        break;
      case Token::kEnd:
        return out + "end";
    }
  }
}

TEST(JsonReader, TokensOfValidDocuments) {
  const std::pair<std::string, const char*> cases[] = {
      {R"({"a":[1,-2.5e+3,0,true,false,null],"b":{}})",
       "{ n:a [ #1 #-2.5e+3 #0 true false null ] n:b { } } end"},
      {" \t\r\n[ ] \n", "[ ] end"},
      {R"("x")", "s:x end"},
      {R"(["\"\\\/\b\f\n\r\t"])", "[ s:\"\\/\b\f\n\r\t ] end"},
      {R"(["\u00fc\u20AC\ud83d\ude00"])", "[ s:ü€😀 ] end"},
      {"[\"Grüße\"]", "[ s:Grüße ] end"},
      {"\xEF\xBB\xBF{\"a\":1}", "{ n:a #1 } end"},  // a byte order mark
  };
  for (const auto& [json, tokens] : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(Tokens(json), tokens);
  }
}

// Texts longer than the reader's buffer, with multi-byte characters and escapes across its edges.
TEST(JsonReader, LongTextsCrossTheBufferIntact) {
  std::string text;
  // Every seventh piece is two multi-byte characters (5 bytes), so the text is 10000 × 5 + 60000 =
  // 110000 bytes, well under the default max_text of 1 MiB. The 40000 escapes are 80000 input
  // bytes that decode to 40000 newlines.
  for (int i = 0; i < 70000; ++i) text += i % 7 == 0 ? "ä€" : "x";
  std::string escaped;
  for (int i = 0; i < 40000; ++i) escaped += "\\n";
  EXPECT_EQ(Tokens("[\"" + text + "\",\"" + escaped + "\"]"),
            "[ s:" + text + " s:" + std::string(40000, '\n') + " ] end");
}

TEST(JsonReader, RefusedInputSaysWhatAndWhere) {
  struct Case {
    std::string json;
    const char* what;
    uint64_t line, column;
    bool syntax;
  };
  // Limits shrunk so that short inputs cross them: a 9-byte text, a 5-byte name, a 6-character
  // number and a fourth level of nesting each fail.
  JsonReader::Limits small;
  small.max_text = 8;
  small.max_name = 4;
  small.max_number = 5;
  small.max_depth = 3;
  // Columns count from 1 at the byte or token that fails. In the first case, `{"a":1}` and a space
  // take seven and one columns, so the NUL stands at column 9. Length refusals point at where the
  // text, name or number starts; depth points at the fourth '['. The limit and NUL cases expect
  // syntax false, all others true.
  const Case cases[] = {
      {std::string("{\"a\":1} \0garbage", 16), "data after the end of the document: a NUL byte", 1,
       9, true},
      {"{\"a\":1}\n{}", "data after the end of the document: '{'", 2, 1, true},
      {"[\"a\\u0000b\"]", "NUL (\\u0000) in a text", 1, 4, false},
      {std::string("[\"a\0b\"]", 7), "a NUL byte in a text", 1, 4, false},
      {"[\"a\nb\"]", "a control character in a text", 1, 4, true},
      {"[\"\xff\"]", "not UTF-8", 1, 3, true},
      {"[\"\xc0\xaf\"]", "not UTF-8", 1, 3, true},      // overlong
      {"[\"\xed\xa0\x80\"]", "not UTF-8", 1, 3, true},  // a surrogate in UTF-8
      {"[\"\\ud800x\"]", "high surrogate without its low half", 1, 3, true},
      {"[\"\\ud800\\n\"]", "high surrogate without its low half", 1, 3, true},
      {"[\"\\udc00\"]", "low surrogate without its high half", 1, 3, true},
      {"[\"\\x\"]", "unknown escape: a backslash before 'x'", 1, 3, true},
      {"[\"123456789\"]", "a text longer than 8 bytes", 1, 2, false},
      {"{\"abcde\":1}", "a name longer than 4 bytes", 1, 2, false},
      {"[123456]", "a number of more than 5 characters", 1, 2, false},
      {"[[[[]]]]", "nested deeper than 3 levels", 1, 4, false},
      {"[01]", "expected ',' or ']', not '1'", 1, 3, true},
      {"[1.]", "expected a digit", 1, 4, true},
      {"[-]", "expected a digit", 1, 3, true},
      {"[tru]", "expected true", 1, 5, true},
      {"{\"a\" 1}", "expected ':'", 1, 6, true},
      {"{\"a\":1,}", "expected a member name", 1, 8, true},
      {"[1,]", "expected a value, not ']'", 1, 4, true},
      {"{'a':1}", "expected a member name", 1, 2, true},
      {"[\"abc", "the end of the file inside a text", 1, 2, true},
      {"{\"a\":[1,2", "expected ',' or ']', not the end of the file", 1, 10, true},
      {"", "expected a value, not the end of the file", 1, 1, true},
      {"\n\n  x", "expected a value, not 'x'", 3, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      Tokens(c.json, small);
      // Reached only when every token up to kEnd was accepted.
      ADD_FAILURE() << "accepted";
    } catch (const JsonError& e) {
      // Messages match by substring, so the reader may add words before or after the expected
      // ones.
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_EQ(e.column(), c.column) << e.what();
      EXPECT_EQ(e.syntax(), c.syntax) << e.what();
    }
  }
}

// Skip reads over a value of any depth (within the limit) and checks what it reads.
TEST(JsonReader, SkipPassesOverAContainer) {
  std::istringstream in(R"({"skip":{"a":[1,{"b":"c"}],"d":null},"keep":2})");
  JsonReader rd(in);
  EXPECT_EQ(rd.Next(), Token::kBeginObject);
  EXPECT_EQ(rd.Next(), Token::kName);
  EXPECT_EQ(rd.Next(), Token::kBeginObject);
  // Skip starts just after kBeginObject and must leave the reader past the matching '}', so the
  // next token is the outer object's second name.
  rd.Skip();
  EXPECT_EQ(rd.Next(), Token::kName);
  EXPECT_EQ(rd.Text(), "keep");
  EXPECT_EQ(rd.Next(), Token::kNumber);
  rd.Skip();  // nothing to skip after a number
  EXPECT_EQ(rd.Next(), Token::kEndObject);
  EXPECT_EQ(rd.Next(), Token::kEnd);

  std::istringstream bad(R"({"skip":[1,2 3]})");
  JsonReader rd2(bad);
  rd2.Next();
  rd2.Next();
  rd2.Next();
  // Inside the skipped array "2 3" lacks a comma; Skip checks what it reads as Next does and
  // raises.
  EXPECT_THROW(rd2.Skip(), JsonError);
}

}  // namespace
}  // namespace vela::tools
