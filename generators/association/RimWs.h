// The client side of the association's RIM web service and the reader of its answers.
//
// WebServicesSoap is the service's SOAP interface (seven operations; the service's GET and POST
// bindings are not offered). CreateWebServicesProxy binds it to an HTTP transport
// (platform/SoapTransport.h); every call's raw answer reaches the transport's after-execute
// event, which is how the import stores it. The result objects carry nothing and are dropped.
//
// TORB_XML_Reader reads a stored answer (a ".rim" file) with libxml2's SAX2 parser
// (platform/XmlSax.h) into a small element tree of its own, addressed by element paths (names
// without prefix, and 0-based indexes). Told which path to keep (Keep), it keeps only the
// elements on that path and the rows below its end, so memory grows with the rows kept, never
// with the rest of the document. StreamRows keeps not even the rows: each is handed on as soon as
// it is complete and forgotten then. ReadCategories and ReadBrands hand the rows of an answer on
// one by one, or append them to an array:
//
//   TORB_XML_Reader reader;
//   TORB_RIMCategories categories;
//   ReadCategories(reader, dir / "Kategorien_ANWRSchuh.rim", categories);  // raises XmlError
//   ReadBrands(reader, dir / "Marken_ANWRSchuh.rim", [&](TORB_RIMBrand& b) { ... });
//
// A value is the element's own text as parsed (line ends LF, nothing trimmed); a missing element
// reads as the empty text. Numbers are decimal, signed, 32-bit, blanks around them ignored;
// anything else reads as -1. A catPublic is true only for the exact text "true".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/SoapTransport.h"
#include "platform/XmlSax.h"

namespace vela::generators {

// ---- the service ----

// The results of the operations: the service answers with data sets that are not mapped.
class GetDistrictsResult {};
class GetPaymenttypesResult {};
class GetCategoriesResult {};
class GetServicesResult {};
class GetBrandsResult {};
class GetIndustriesResult {};
class DataTable {};

class WebServicesSoap {
 public:
  virtual ~WebServicesSoap() = default;
  virtual std::unique_ptr<GetDistrictsResult> GetDistricts() = 0;
  virtual std::unique_ptr<GetPaymenttypesResult> GetPaymenttypes(int32_t paySymbolWidth,
                                                                 int32_t paySymbolMaxHeight) = 0;
  virtual std::unique_ptr<GetCategoriesResult> GetCategories(const std::string& assNumberDZB,
                                                             int32_t catSymbolWidth,
                                                             int32_t catSymbolMaxHeight,
                                                             int32_t catImageWidth,
                                                             int32_t catImageMaxHeight) = 0;
  virtual std::unique_ptr<GetServicesResult> GetServices(const std::string& assNumberDZB,
                                                         int32_t srvSymbolWidth,
                                                         int32_t srvSymbolMaxHeight) = 0;
  virtual std::unique_ptr<GetBrandsResult> GetBrands(const std::string& assNumberDZB,
                                                     int32_t linLogoWidth,
                                                     int32_t linLogoMaxHeight) = 0;
  virtual std::unique_ptr<GetIndustriesResult> GetIndustries() = 0;
  // The answer as it came (raw XML).
  virtual std::string GetShopModules(const std::string& AssociationNo, const std::string& NumberDZB,
                                     const std::string& strAuthenticationHash) = 0;
};

// The path of the service below the endpoint.
inline constexpr const char* kRimServicePath = "/xml/WebServices.asmx";

// Where the service is and how it is called: the suite's program settings ("RIMIMPORT",
// "WEBSERVICE": "Endpoint", "Namespace", "CAFile", "TimeoutS").
struct RimDienst {
  std::string endpoint;    // scheme, host and port: "https://rim.example.org:443"
  std::string name_space;  // the service's XML namespace; the SOAP action is it + operation
  std::filesystem::path ca_file;
  long timeout_s = platform::SoapTransport::kDefaultCallTimeoutS;

  // The service address: the endpoint + kRimServicePath.
  std::string ServiceAddress() const;
};

// Reads the settings; raises std::invalid_argument naming what is missing or unusable (no
// endpoint, an endpoint that is not scheme, host and port, no namespace, a bad call timeout).
RimDienst LeseRimDienst();
// Checks an endpoint text: "http" or "https", "://", a host name or address, an optional port,
// at most a "/" after it; nothing else (no user, path, query or blanks).
bool IstRimEndpoint(std::string_view endpoint);

// Creates a proxy of the service on HTTPRIO (a transport of its own when nullptr; the proxy owns
// that one). An empty Addr becomes the service description address (service address + "?WSDL")
// with UseWSDL, else the service address. With UseWSDL the description is read (safely, as any
// XML from outside) and the proxy is bound to its service "WebServices", port "WebServicesSoap12"
// (SOAP 1.2) at the address the port names, which must have the description's scheme, host and
// port; otherwise the transport's URL is set to Addr (SOAP 1.1). Raises platform::SoapError or
// std::invalid_argument.
std::unique_ptr<WebServicesSoap> CreateWebServicesProxy(bool UseWSDL, std::string Addr,
                                                        platform::SoapTransport* HTTPRIO,
                                                        const RimDienst& dienst);

// ---- the rows of the answers ----

struct TORB_RIMCategory {
  int32_t level = 0;
  int32_t catID = 0;
  int32_t ParentID = 0;  // -1 for a top-level category
  std::string catNameDE;
  bool catPublic = false;
  std::string SymbolURL, ImageURL;
  void clear() { *this = {}; }
};

struct TORB_RIMBrand {
  int32_t linID = 0;
  std::string linBrand;
  std::string linInfoDE, linInfoEN, linInfoFR, linInfoIT, linInfoNL;
  std::string LogoURL;
  void clear() { *this = {}; }
};

using TORB_RIMCategories = std::vector<TORB_RIMCategory>;
using TORB_RIMBrands = std::vector<TORB_RIMBrand>;

// A number field: decimal, signed, 32-bit, blanks around it ignored; otherwise -1.
int32_t RimZahl(std::string_view text);

// ---- the reader ----

// A step of an element path: an element name or a 0-based index.
using TElementStep = std::variant<std::string, int>;
using TElementPath = std::vector<TElementStep>;

class TORB_XML_Reader {
 public:
  TORB_XML_Reader();
  ~TORB_XML_Reader();
  TORB_XML_Reader(const TORB_XML_Reader&) = delete;
  TORB_XML_Reader& operator=(const TORB_XML_Reader&) = delete;

  // Forgets the tree and the kept path; called before each load.
  void clear();
  // Keeps only the elements on the path (names) and everything below its last element.
  void Keep(const std::vector<std::string>& path);
  // Parses the file into the tree. Raises platform::xml::XmlError (the tree is empty then), or
  // platform::xml::XmlStopped when OnStop answered true.
  void LoadFromFile(const std::filesystem::path& AFilename);

  // A name step selects the children of that name below the current position (the first of
  // them when the path goes on by name); an index step picks the n-th of the selected ones.
  // Counting ends on a name: the number of such elements; a value ends on an element.
  int GetElementCount(const TElementPath& Element) const;
  std::string GetElementValue(const TElementPath& Element) const;
  // The value, moved out of the tree (the element's text is empty afterwards).
  std::string TakeElementValue(const TElementPath& Element);
  // For every element the name path ends on (the rows), in order: visit(row, field, text) for
  // each child element of the row, in document order (text may be moved out). The rows are
  // found once, so reading n rows costs n, not n times the path.
  void ForEachRowField(
      const std::vector<std::string>& row_path,
      const std::function<void(int row, std::string_view field, std::string& text)>& visit);

  // A complete row of StreamRows: the texts of the asked fields in their order (empty when the
  // row has no such child element; text may be moved out) and which of them the row has (bit i
  // for field i; a field the row holds twice counts with its first element).
  using RowFn = std::function<void(std::span<std::string> texts, uint64_t present)>;
  // Parses the file, keeping only the elements on the path (names) as Keep does, and hands every
  // row on to row as soon as it is complete, then forgets it: memory stays with one row, however
  // many the file holds. The rows are the elements the path ends on below the first element of
  // each name on the way (those the element paths address); fields are their child elements of
  // the names asked (at most 64), with their own text. Raises as LoadFromFile does; rows handed
  // on before the failure (or the stop) stay handed on, and an exception of row ends the parse
  // and reaches the caller unchanged.
  void StreamRows(const std::filesystem::path& AFilename, const std::vector<std::string>& path,
                  const std::vector<std::string>& fields, const RowFn& row);

  // Asked while the file is read (after the message pump); true stops the read.
  std::function<bool()> OnStop;

 private:
  class Events;
  friend class Events;
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Node {
    uint32_t name = 0;
    uint32_t first_child = kNone;
    uint32_t last_child = kNone;
    uint32_t next = kNone;
    std::string text;
  };
  // What an open element is: its node (kNone when not kept) and whether it lies on the kept
  // path (depth matched so far) or below its end.
  struct Open {
    uint32_t node = kNone;
    bool on_path = false;
    bool below = false;
    bool first = false;      // the first of its name below a first parent (streaming)
    bool row = false;        // a row being streamed
    uint32_t field = kNone;  // the field of the streamed row this element's text belongs to
  };

  void xmlStartDocument();
  void xmlStartElement(std::string_view name);
  void xmlCharacters(std::string_view text);
  void xmlEndElement();

  uint32_t NameId(std::string_view name);
  // The node the path ends on; kNone when there is none. For counting, the parent and the name
  // of the last step instead.
  uint32_t Resolve(const TElementPath& path, size_t steps) const;
  // The children of node with the name id, in order (kept for a node with many children).
  const std::vector<uint32_t>& Children(uint32_t node, uint32_t name) const;
  static constexpr size_t kKeptSelection = 64;

  std::vector<Node> nodes_;  // nodes_[0]: the document
  std::vector<std::string> names_;
  // Looked up by the parser's names without making a string of each.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> name_ids_;
  std::vector<uint32_t> keep_;  // name ids of the kept path; empty: everything
  std::vector<std::string> keep_names_;
  std::vector<Open> open_;
  mutable std::unordered_map<uint64_t, std::vector<uint32_t>> selections_;
  mutable std::vector<uint32_t> scratch_;
  // Streaming: the row handler, the field of each name id (kNone: not asked) and the row's texts.
  const RowFn* row_fn_ = nullptr;
  const std::vector<std::string>* stream_fields_ = nullptr;
  uint32_t next_field_ = 0;
  std::vector<uint32_t> field_of_name_;
  std::vector<std::string> row_texts_;
  uint64_t row_present_ = 0;
};

// The element paths of the two answers, down to one row.
const std::vector<std::string>& KategorienPfad();
const std::vector<std::string>& MarkenPfad();

// Whether the loaded answer is one of this operation ("GetCategories", "GetBrands").
bool IstAntwort(const TORB_XML_Reader& reader, const std::string& operation);

// Read a stored answer with the reader and append its rows to the array (rows already in it
// stay). The reader is cleared first. A file that cannot be read completely raises and appends
// nothing. Returns whether the file is an answer of the operation (no rows are read otherwise).
bool ReadCategories(TORB_XML_Reader& reader, const std::filesystem::path& AFilename,
                    TORB_RIMCategories& ACategories);
bool ReadBrands(TORB_XML_Reader& reader, const std::filesystem::path& AFilename,
                TORB_RIMBrands& ABrands);

// The same, streamed: every row is handed to row as soon as it is read (its texts may be moved
// out); nothing of the file is kept. A file that cannot be read completely raises after the rows
// read before the fault were handed on: whoever books them books them in a transaction it gives
// up then.
using CategoryFn = std::function<void(TORB_RIMCategory&)>;
using BrandFn = std::function<void(TORB_RIMBrand&)>;
bool ReadCategories(TORB_XML_Reader& reader, const std::filesystem::path& AFilename,
                    const CategoryFn& row);
bool ReadBrands(TORB_XML_Reader& reader, const std::filesystem::path& AFilename,
                const BrandFn& row);

}  // namespace vela::generators
