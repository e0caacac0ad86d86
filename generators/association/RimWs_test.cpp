// The association's service client and answer reader: answers written by hand, read as stored
// (prefixes removed) and as they come (with prefixes); the proxy's requests as the loopback fake
// records them.
#include "generators/association/RimWs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "generators/association/testing/RimAntworten.h"
#include "host/testing/TempSuite.h"
#include "platform/testing/SoapFake.h"

namespace vela::generators {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using testing::Kategorien;
using testing::Marken;

// Writes the text byte for byte (binary, so no line ends are translated) and returns the path, so
// a call can feed a reader directly; the temporary stream is flushed and closed at the end of its
// statement, before the return.
std::filesystem::path Schreibe(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// Covers the number rule at its edges: blanks including a line end are ignored and a leading plus
// is accepted, while empty, blank, hex, decimal point or trailing letters give -1. 2147483647 and
// INT32_MIN read, but 2147483648, one past the top, gives -1. A real "-1" reads the same as a bad
// text.
TEST(RimZahl, ReadsDecimal32BitElseMinusOne) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"7", 7},
               {" 12 \n", 12},
               {"-1", -1},
               {"+3", 3},
               {"", -1},
               {"  ", -1},
               {"1x", -1},
               {"0x10", -1},
               {"2147483647", 2147483647},
               {"2147483648", -1},
               {"-2147483648", INT32_MIN},
               {"1.0", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RimZahl(c.text), c.value);
  }
}

// The same four rows are read in both forms the file's opening comment names: as stored (false)
// and as sent (true). "Damen\r\n &amp; soap:Herren " must come out as "Damen\n & soap:Herren ":
// the parser turns CRLF into LF and decodes the entity, the trailing blank stays, and a "soap:"
// inside text is not taken for a prefix.
TEST(ReadCategories, ConvertsEveryFieldAsStoredAndAsSent) {
  testing::TempDir dir;
  const std::string rows =
      "<GetCategoriesList><level>1</level><catID>10</catID><catNameDE>Damen\r\n &amp; "
      "soap:Herren </catNameDE><catPublic>true</catPublic><SymbolURL>s</SymbolURL>"
      "<ImageURL>i</ImageURL></GetCategoriesList>"
      // no parent text: top level; True and 1 are not true; 2^31 is no number
      "<GetCategoriesList><level>2</level><catID>2147483648</catID><catParentID></catParentID>"
      "<catPublic>True</catPublic></GetCategoriesList>"
      "<GetCategoriesList><level> 3 </level><catID>12</catID><catParentID>11</catParentID>"
      "<catPublic>1</catPublic><catNameDE/></GetCategoriesList>"
      // a missing field element reads as empty text, a missing number as -1
      "<GetCategoriesList><catNameDE>x</catNameDE><extra><catID>99</catID></extra>"
      "</GetCategoriesList>";
  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "as sent" : "as stored");
    // A fresh reader and array per pass, so nothing of the first pass can reach the second.
    TORB_XML_Reader reader;
    TORB_RIMCategories got;
    ASSERT_TRUE(ReadCategories(reader, Schreibe(dir.path() / "k.rim", Kategorien(rows, raw)), got));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].level, 1);
    EXPECT_EQ(got[0].catID, 10);
    // The first row has no catParentID element, so its empty text gives -1, the top-level mark.
    EXPECT_EQ(got[0].ParentID, -1);
    EXPECT_EQ(got[0].catNameDE, "Damen\n & soap:Herren ");
    EXPECT_TRUE(got[0].catPublic);
    EXPECT_EQ(got[0].SymbolURL, "s");
    EXPECT_EQ(got[0].ImageURL, "i");
    // catID 2147483648 is one past the 32-bit range and reads as -1; "True" is not the exact text
    // "true".
    EXPECT_EQ(got[1].catID, -1);
    EXPECT_EQ(got[1].ParentID, -1);
    EXPECT_FALSE(got[1].catPublic);
    EXPECT_EQ(got[2].level, 3);
    EXPECT_EQ(got[2].ParentID, 11);
    EXPECT_FALSE(got[2].catPublic);
    EXPECT_EQ(got[2].catNameDE, "");
    // Row four holds catID only inside <extra>, which is not a child of the row, so both numbers
    // read -1 and the missing URL reads as empty.
    EXPECT_EQ(got[3].level, -1);
    EXPECT_EQ(got[3].catID, -1);  // only the row's own child counts
    EXPECT_EQ(got[3].catNameDE, "x");
    EXPECT_EQ(got[3].SymbolURL, "");
  }
}

// One reader and one array for three files: each ReadBrands clears the reader first and appends
// after the rows already there. "NULL" stays text, " soap:Rot " keeps its blanks and prefix, and
// the file without rows is still a GetBrands answer (true) but adds nothing.
TEST(ReadBrands, AppendsFileAfterFileAndKeepsTextsByteForByte) {
  testing::TempDir dir;
  TORB_XML_Reader reader;
  TORB_RIMBrands got;
  const auto a = Schreibe(dir.path() / "a.rim",
                          Marken("<GetBrands><linID>5</linID><linBrand>Lauf</linBrand>"
                                 "<linInfoDE>NULL</linInfoDE><linInfoEN>en</linInfoEN>"
                                 "<linInfoFR>fr</linInfoFR><linInfoIT>it</linInfoIT>"
                                 "<linInfoNL>nl</linInfoNL><LogoURL>l</LogoURL></GetBrands>",
                                 false));
  const auto b = Schreibe(dir.path() / "b.rim",
                          Marken("<GetBrands><linID>x</linID><linBrand> soap:Rot </linBrand>"
                                 "</GetBrands><GetBrands><linID>7</linID></GetBrands>",
                                 true));
  const auto leer = Schreibe(dir.path() / "leer.rim", Marken("", false));
  ASSERT_TRUE(ReadBrands(reader, a, got));
  ASSERT_TRUE(ReadBrands(reader, b, got));
  ASSERT_TRUE(ReadBrands(reader, leer, got));  // no rows: nothing appended
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].linID, 5);
  EXPECT_EQ(got[0].linBrand, "Lauf");
  EXPECT_EQ(got[0].linInfoDE, "NULL");
  // The five remaining fields in one check: "en" + "fr" + "it" + "nl" + "l".
  EXPECT_EQ(
      got[0].linInfoEN + got[0].linInfoFR + got[0].linInfoIT + got[0].linInfoNL + got[0].LogoURL,
      "enfritnll");
  EXPECT_EQ(got[1].linID, -1);
  EXPECT_EQ(got[1].linBrand, " soap:Rot ");
  EXPECT_EQ(got[2].linID, 7);
  EXPECT_EQ(got[2].linBrand, "");
}

// A brands answer read as categories returns false and leaves the one row already in the array.
// Each broken file must raise XmlError whose message holds the given text, and the two placeholder
// rows show that nothing was appended, since rows are appended only after a complete read.
TEST(ReadAnswers, TheOtherKindAndBrokenFilesAppendNothing) {
  testing::TempDir dir;
  TORB_XML_Reader reader;
  const auto marken =
      Schreibe(dir.path() / "m.rim", Marken("<GetBrands><linID>5</linID></GetBrands>", false));
  TORB_RIMCategories categories(1);
  EXPECT_FALSE(ReadCategories(reader, marken, categories));
  EXPECT_EQ(categories.size(), 1u);

  const std::string whole = Marken(
      "<GetBrands><linID>5</linID></GetBrands>"
      "<GetBrands><linID>6</linID></GetBrands>",
      false);
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } broken[] = {
      {"truncated", whole.substr(0, whole.size() - 40), "k.rim:"},
      {"doctype", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + whole, "DOCTYPE"},
      {"garbage", "nicht xml", "k.rim:1:"},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.name);
    TORB_RIMBrands brands(2);
    const auto f = Schreibe(dir.path() / "k.rim", c.text);
    try {
      ReadBrands(reader, f, brands);
      // Getting here means the read did not raise, which counts as a failure.
      ADD_FAILURE() << "read";
    } catch (const platform::xml::XmlError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
    EXPECT_EQ(brands.size(), 2u);
  }
}

// Tree: a holds two b and an empty e; the first b holds c=1 and c=2, the second c=3 and d=4. A
// name followed by a name takes the first b, so {a,b,c} counts 2 while {a,b,1,c} counts the one c
// of the second b. Indexes 2 and -1 select nothing and read as empty, as does the empty <e/>.
TEST(TORB_XML_Reader, AddressesByNamesAndIndexes) {
  testing::TempDir dir;
  TORB_XML_Reader reader;
  reader.LoadFromFile(
      Schreibe(dir.path() / "x.xml", "<a><b><c>1</c><c>2</c></b><b><c>3</c><d>4</d></b><e/></a>"));
  using P = TElementPath;
  EXPECT_EQ(reader.GetElementCount(P{"a", "b"}), 2);
  EXPECT_EQ(reader.GetElementCount(P{"a", "b", "c"}), 2);  // below the first b
  EXPECT_EQ(reader.GetElementCount(P{"a", "b", 1, "c"}), 1);
  EXPECT_EQ(reader.GetElementCount(P{"a", "x"}), 0);
  EXPECT_EQ(reader.GetElementValue(P{"a", "b", 0, "c", 1}), "2");
  EXPECT_EQ(reader.GetElementValue(P{"a", "b", 1, "d"}), "4");
  EXPECT_EQ(reader.GetElementValue(P{"a", "b", 2, "d"}), "");
  EXPECT_EQ(reader.GetElementValue(P{"a", "b", -1, "d"}), "");
  EXPECT_EQ(reader.GetElementValue(P{"a", "e"}), "");
  reader.clear();
  EXPECT_EQ(reader.GetElementCount(P{"a", "b"}), 0);
}

// Rows are a/b/r with fields x and y, reported as "x|y|present" where bit 0 is x and bit 1 is y:
// "1|2|3" has both, "3||1" only x, "||0" neither. The first x counts with its own text "1"+"2",
// not "inner"; an x inside y is not a field, and y is present with empty text. An r under q or
// under the second b is no row.
TEST(TORB_XML_Reader, StreamsEachRowOnceItIsComplete) {
  testing::TempDir dir;
  // Each case: the document, the rows handed on ("x|y|present bits"), and the fault it ends with.
  const struct {
    const char* name;
    std::string xml;
    std::vector<std::string> rows;
    const char* fault;
  } cases[] = {
      {"fields in the asked order, missing ones empty, others ignored",
       "<a><b><r><y>2</y><z>no</z><x>1</x></r>\n<r><x>3</x></r><r/></b></a>",
       {"1|2|3", "3||1", "||0"},
       nullptr},
      {"the first element of a field counts, with its own text only",
       "<a><b><r><x>1<i>inner</i>2</x><x>second</x><y><x>deep</x></y></r></b></a>",
       {"12||3"},
       nullptr},
      {"only below the first element of each name on the path",
       "<a><b><q><r><x>0</x></r></q><r><x>1</x></r></b><b><r><x>2</x></r></b></a>",
       {"1||1"},
       nullptr},
      {"rows before a fault are handed on, then the fault raises",
       "<a><b><r><x>1</x></r><r><x>2</x></r><r><x>3",
       {"1||1", "2||1"},
       "s.xml:1:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TORB_XML_Reader reader;
    std::vector<std::string> got;
    const auto file = Schreibe(dir.path() / "s.xml", c.xml);
    // A case without a fault must not raise; a case with one must raise with that text in the
    // message.
    try {
      reader.StreamRows(file, {"a", "b", "r"}, {"x", "y"},
                        [&](std::span<std::string> t, uint64_t present) {
                          got.push_back(t[0] + "|" + t[1] + "|" + std::to_string(present));
                        });
      EXPECT_EQ(c.fault, nullptr) << "read";
    } catch (const platform::xml::XmlError& e) {
      ASSERT_NE(c.fault, nullptr) << e.what();
      EXPECT_THAT(e.what(), HasSubstr(c.fault));
    }
    EXPECT_EQ(got, c.rows);
  }
}

// The handler's logic_error on the second row passes through unchanged and the third row is never
// handed on. The reload afterwards shows no streaming state (kept path, handler) stays behind: all
// three rows are kept and the third x reads "3".
TEST(TORB_XML_Reader, AnExceptionOfTheRowHandlerEndsTheReadAndTheReaderStaysUsable) {
  testing::TempDir dir;
  const auto file =
      Schreibe(dir.path() / "s.xml", "<a><b><r><x>1</x></r><r><x>2</x></r><r><x>3</x></r></b></a>");
  TORB_XML_Reader reader;
  int rows = 0;
  EXPECT_THROW(reader.StreamRows(file, {"a", "b", "r"}, {"x"},
                                 [&](std::span<std::string>, uint64_t) {
                                   if (++rows == 2) throw std::logic_error("abgelehnt");
                                 }),
               std::logic_error);
  EXPECT_EQ(rows, 2);
  // Afterwards a plain load keeps the whole tree again.
  reader.clear();
  reader.LoadFromFile(file);
  EXPECT_EQ(reader.GetElementCount(TElementPath{"a", "b", "r"}), 3);
  EXPECT_EQ(reader.GetElementValue(TElementPath{"a", "b", "r", 2, "x"}), "3");
}

// The streamed overload formats "linID linBrand linInfoDE LogoURL". The second row has no linID
// and no LogoURL, so it shows -1 and an empty logo, not the first row's 5 or "l"; the empty
// linInfoDE of the first row gives the double blank in "5 Lauf  l". A categories answer returns
// false and hands on nothing.
TEST(ReadBrands, HandsEachRowOnWhileTheFileIsRead) {
  testing::TempDir dir;
  TORB_XML_Reader reader;
  const std::string rows =
      "<GetBrands><linID>5</linID><linBrand>Lauf</linBrand><LogoURL>l</LogoURL></GetBrands>"
      "<GetBrands><linBrand>ohne</linBrand><linInfoDE>de</linInfoDE></GetBrands>";
  std::vector<std::string> got;
  const auto gelesen = [&](TORB_RIMBrand& b) {
    got.push_back(std::to_string(b.linID) + " " + b.linBrand + " " + b.linInfoDE + " " + b.LogoURL);
  };
  EXPECT_TRUE(ReadBrands(reader, Schreibe(dir.path() / "m.rim", Marken(rows, true)), gelesen));
  // A row's fields never leak into the next one.
  EXPECT_THAT(got, ElementsAre("5 Lauf  l", "-1 ohne de "));
  got.clear();
  EXPECT_FALSE(ReadBrands(
      reader, Schreibe(dir.path() / "k.rim", Kategorien("<GetCategoriesList/>", false)), gelesen));
  EXPECT_TRUE(got.empty());
}

// ---- the proxy against the loopback fake ----

constexpr const char* kNs = "urn:vela-test:rim/";

// A SOAP 1.1 envelope with an empty response element in the test namespace, enough for every
// operation since the results carry nothing.
std::string Antwort(const std::string& op) {
  return "<?xml version=\"1.0\"?><soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
         op + "Response xmlns=\"urn:vela-test:rim/\"/></soap:Body></soap:Envelope>";
}

// The names of the parameters in a recorded request body, in order.
std::vector<std::string> Parameter(const std::string& body, const std::string& op) {
  // Finds the operation's start tag, which must have an attribute (a blank after the name), and
  // its end tag; an empty list when either is missing.
  std::vector<std::string> names;
  size_t at = body.find("<" + op + " ");
  const size_t end = body.find("</" + op + ">");
  if (at == std::string::npos || end == std::string::npos) return names;
  // Skips past the start tag's '>' to the first parameter.
  at = body.find('>', at) + 1;
  while (at < end) {
    const size_t open = body.find('<', at);
    if (open >= end) break;
    // The name ends at '>', '/' or a blank.
    const size_t close = body.find_first_of(">/ ", open + 1);
    names.push_back(body.substr(open + 1, close - open - 1));
    // Goes on after this parameter's closing tag, which is the name plus three characters long.
    at = body.find("</" + names.back() + ">", open) + names.back().size() + 3;
  }
  return names;
}

// The script maps each operation to its answer file. Without a description the transport's URL is
// the endpoint plus the service path. The after-execute event must see each operation's name in
// call order; GetShopModules returns the answer byte for byte. Every request is then checked for
// path, quoted SOAP action (namespace + operation) and parameter names in declared order.
TEST(WebServicesSoap, SendsTheSevenOperationsWithTheirParametersInOrder) {
  testing::SoapFake fake(SOAP_FAKE, testing::SoapFake::kHttp);
  nlohmann::json script;
  for (const char* op : {"GetDistricts", "GetPaymenttypes", "GetCategories", "GetServices",
                         "GetBrands", "GetIndustries", "GetShopModules"}) {
    fake.Put(std::string(op) + ".xml", Antwort(op));
    script[op] = {{"file", std::string(op) + ".xml"}};
  }
  fake.Script(script.dump());
  // Plain HTTP needs no CA file; a 20 s call timeout.
  RimDienst dienst{fake.Origin(), kNs, {}, 20};
  platform::SoapTransport rio;
  std::vector<std::string> methods;
  rio.OnAfterExecute = [&](const std::string& m, platform::SoapAnswer&) { methods.push_back(m); };
  auto ws = CreateWebServicesProxy(false, "", &rio, dienst);
  EXPECT_EQ(rio.URL(), fake.Origin() + "/xml/WebServices.asmx");
  ws->GetDistricts();
  ws->GetPaymenttypes(1, 2);
  ws->GetCategories("4711", 200, 201, 202, 203);
  ws->GetServices("4711", 3, 4);
  ws->GetBrands("4711", 200, 200);
  ws->GetIndustries();
  EXPECT_EQ(ws->GetShopModules("1", "2", "h"), Antwort("GetShopModules"));

  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 7u);
  const struct {
    const char* op;
    std::vector<std::string> params;
  } expected[] = {
      {"GetDistricts", {}},
      {"GetPaymenttypes", {"paySymbolWidth", "paySymbolMaxHeight"}},
      {"GetCategories",
       {"assNumberDZB", "catSymbolWidth", "catSymbolMaxHeight", "catImageWidth",
        "catImageMaxHeight"}},
      {"GetServices", {"assNumberDZB", "srvSymbolWidth", "srvSymbolMaxHeight"}},
      {"GetBrands", {"assNumberDZB", "linLogoWidth", "linLogoMaxHeight"}},
      {"GetIndustries", {}},
      {"GetShopModules", {"AssociationNo", "NumberDZB", "strAuthenticationHash"}},
  };
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(expected[i].op);
    EXPECT_EQ(requests[i]["path"], "/xml/WebServices.asmx");
    EXPECT_EQ(requests[i]["soapaction"], "\"" + std::string(kNs) + expected[i].op + "\"");
    EXPECT_EQ(Parameter(requests[i]["body"], expected[i].op), expected[i].params);
    EXPECT_EQ(methods[i], expected[i].op);
  }
  // Numbers are sent as decimal text in parameter order.
  EXPECT_THAT(requests[2]["body"].get<std::string>(),
              HasSubstr("<assNumberDZB>4711</assNumberDZB><catSymbolWidth>200</catSymbolWidth>"
                        "<catSymbolMaxHeight>201</catSymbolMaxHeight>"));
}

std::string Wsdl(const std::string& location) {
  return "<?xml version=\"1.0\"?><wsdl:definitions "
         "xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
         "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" "
         "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
         "<wsdl:service name=\"Andere\"><wsdl:port name=\"WebServicesSoap12\">"
         "<soap12:address location=\"http://elsewhere.invalid/x\"/></wsdl:port></wsdl:service>"
         "<wsdl:service name=\"WebServices\">"
         "<wsdl:port name=\"WebServicesSoap\"><soap:address location=\"" +
         location +
         "/soap11\"/></wsdl:port>"
         "<wsdl:port name=\"WebServicesSoap12\"><soap12:address location=\"" +
         location + "/soap12\"/></wsdl:port></wsdl:service></wsdl:definitions>";
}

// The description is fetched by GET at the service path + "?WSDL" over HTTPS with the fake's CA,
// then the call goes to /soap12 as SOAP 1.2. Request count: 2 here, 3 after the refused
// description (its GET is made), 5 after the own-transport proxy's GET and call.
TEST(CreateWebServicesProxy, UseWSDLBindsThePortWebServicesSoap12) {
  testing::SoapFake fake(SOAP_FAKE, testing::SoapFake::kHttps);
  fake.Put("wsdl.xml", Wsdl(fake.Origin()));
  fake.Put("b.xml", Antwort("GetBrands"));
  fake.Script(R"({"GET": {"file": "wsdl.xml"}, "GetBrands": {"file": "b.xml"}})");
  RimDienst dienst{fake.Origin(), kNs, fake.CaFile(), 20};
  platform::SoapTransport rio;
  auto ws = CreateWebServicesProxy(true, "", &rio, dienst);
  EXPECT_EQ(rio.URL(), fake.Origin() + "/soap12");
  EXPECT_EQ(rio.Version(), platform::SoapVersion::k12);
  ws->GetBrands("1", 2, 3);
  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["method"], "GET");
  EXPECT_EQ(requests[0]["path"], "/xml/WebServices.asmx?WSDL");
  EXPECT_EQ(requests[1]["path"], "/soap12");
  EXPECT_THAT(requests[1]["content_type"].get<std::string>(), HasSubstr("application/soap+xml"));

  // A description that sends the calls elsewhere is refused.
  fake.Put("wsdl.xml", Wsdl("https://elsewhere.invalid"));
  EXPECT_THROW(CreateWebServicesProxy(true, "", &rio, dienst), std::invalid_argument);
  // Without a transport the proxy makes and owns one.
  fake.Put("wsdl.xml", Wsdl(fake.Origin()));
  auto own = CreateWebServicesProxy(true, "", nullptr, dienst);
  own->GetBrands("1", 2, 3);
  EXPECT_EQ(fake.Requests().size(), 5u);
}

// A trailing "/" on the endpoint is not doubled in the service address, and an empty timeout gives
// 300 s. Each refusal must name what is wrong: "Endpoint" when empty, "Schema" for another scheme,
// a user part, a path or port 0, "Namespace" when empty, "Zeitgrenze" for 0 or a non-number.
TEST(LeseRimDienst, RefusesWhatIsMissingOrUnusable) {
  testing::TempSuite suite;
  auto& s = suite.host().Settings();
  auto set = [&](const char* e, const char* n, const char* t) {
    s.Set("RIMIMPORT", "WEBSERVICE", "Endpoint", e);
    s.Set("RIMIMPORT", "WEBSERVICE", "Namespace", n);
    s.Set("RIMIMPORT", "WEBSERVICE", "TimeoutS", t);
  };
  set("https://rim.example.org:8443/", "urn:x/", "");
  const RimDienst d = LeseRimDienst();
  EXPECT_EQ(d.ServiceAddress(), "https://rim.example.org:8443/xml/WebServices.asmx");
  EXPECT_EQ(d.timeout_s, 300);
  const struct {
    const char *endpoint, *ns, *timeout, *what;
  } bad[] = {
      {"", "urn:x/", "", "Endpoint"},
      {"ftp://h", "urn:x/", "", "Schema"},
      {"https://u@h", "urn:x/", "", "Schema"},
      {"https://h/pfad", "urn:x/", "", "Schema"},
      {"https://h:0", "urn:x/", "", "Schema"},
      {"https://h", "", "", "Namespace"},
      {"https://h", "urn:x/", "0", "Zeitgrenze"},
      {"https://h", "urn:x/", "zehn", "Zeitgrenze"},
  };
  for (const auto& c : bad) {
    // The trace joins the three settings with "|" so a failure shows which case it was.
    SCOPED_TRACE(c.endpoint + std::string("|") + c.ns + "|" + c.timeout);
    set(c.endpoint, c.ns, c.timeout);
    try {
      LeseRimDienst();
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.what));
    }
  }
}

}  // namespace
}  // namespace vela::generators
