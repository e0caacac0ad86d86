/*
 * Builds SOAP proxies for the RIM web service from program settings and reads its saved XML
 * answers into rows. LeseRimDienst reads and checks the endpoint settings, and
 * CreateWebServicesProxy uses them to prepare a transport that either sends straight to the
 * address (SOAP 1.1) or first fetches the WSDL and takes the address from it (SOAP 1.2).
 * TORB_XML_Reader is fed by a SAX parser. It either builds a small tree of the elements along a
 * kept path, or streams each row under that path to a callback without building one.
 * ReadCategories and ReadBrands stream rows this way and check afterwards that the file was the
 * expected operation's answer.
 */
#include "generators/association/RimWs.h"

#include <charconv>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "host/Host.h"
#include "host/Names.h"
#include "platform/Application.h"
#include "platform/Text.h"

namespace vela::generators {

namespace {

using platform::SoapCall;
using platform::SoapTransport;

// Gives the decimal text of n, e.g. -5 gives "-5"; every int32_t argument of the SOAP calls below
// is sent this way.
std::string Zahl(int32_t n) {
  return std::to_string(n);
}

// "scheme://host:port" in lower case with the scheme's port when none is given; empty when the
// address is not one of ours.
std::string Herkunft(std::string_view url) {
  const size_t sep = url.find("://");
  if (sep == std::string_view::npos) return {};
  const std::string scheme = platform::ToLowerAscii(url.substr(0, sep));
  if (scheme != "http" && scheme != "https") return {};
  std::string_view rest = url.substr(sep + 3);
  // Only the authority is compared, so path, query and fragment are cut off first; an address with
  // user info ('@') gives empty and never matches.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.empty() || rest.find('@') != std::string_view::npos) return {};
  std::string host(rest);
  std::string port = scheme == "https" ? "443" : "80";
  const size_t colon = host.rfind(':');
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    port = host.substr(colon + 1);
    host.resize(colon);
  }
  return scheme + "://" + platform::ToLowerAscii(host) + ":" + port;
}

// The service description's port "WebServicesSoap12" of the service "WebServices": its address.
class WsdlPort : public platform::xml::SaxHandler {
 public:
  // Tracks nesting depth so that port and address are only taken inside the matching parents;
  // service_ and port_ hold the depth at which each was opened, or -1.
  void StartElement(std::string_view name, std::string_view,
                    std::span<const platform::xml::Attribute> attributes) override {
    ++depth_;
    auto attribute = [&](std::string_view n) -> std::string_view {
      for (const auto& a : attributes) {
        if (a.name == n) return a.value;
      }
      return {};
    };
    // Only the first service element with that name is tracked; a port is looked for anywhere
    // below it, but the address must be a direct child of the port (depth == port_ + 1).
    if (service_ < 0 && name == "service" && attribute("name") == "WebServices") {
      service_ = depth_;
    } else if (service_ >= 0 && port_ < 0 && name == "port" &&
               attribute("name") == "WebServicesSoap12") {
      port_ = depth_;
    } else if (port_ >= 0 && depth_ == port_ + 1 && name == "address" && !found_) {
      location_ = std::string(attribute("location"));
      found_ = true;
    }
  }
  // Leaving the element whose depth was recorded clears it, so a second port or service opened
  // later can match again.
  void EndElement(std::string_view) override {
    if (depth_ == port_) port_ = -1;
    if (depth_ == service_) service_ = -1;
    --depth_;
  }
  bool found() const { return found_; }
  const std::string& location() const { return location_; }

 private:
  int depth_ = 0, service_ = -1, port_ = -1;
  bool found_ = false;
  std::string location_;
};

// Sends each operation through the shared transport rio_, with arguments as name/text pairs in the
// order given.
class TWebServicesSoapProxy : public WebServicesSoap {
 public:
  TWebServicesSoapProxy(SoapTransport& rio, std::unique_ptr<SoapTransport> owned,
                        std::string name_space)
      : rio_(rio), owned_(std::move(owned)), ns_(std::move(name_space)) {}

  // Sends the call with no parameters; the returned result object is default-constructed here.
  std::unique_ptr<GetDistrictsResult> GetDistricts() override {
    Call({"GetDistricts", {}});
    return std::make_unique<GetDistrictsResult>();
  }
  std::unique_ptr<GetPaymenttypesResult> GetPaymenttypes(int32_t paySymbolWidth,
                                                         int32_t paySymbolMaxHeight) override {
    Call({"GetPaymenttypes",
          {{"paySymbolWidth", Zahl(paySymbolWidth)},
           {"paySymbolMaxHeight", Zahl(paySymbolMaxHeight)}}});
    return std::make_unique<GetPaymenttypesResult>();
  }
  std::unique_ptr<GetCategoriesResult> GetCategories(const std::string& assNumberDZB,
                                                     int32_t catSymbolWidth,
                                                     int32_t catSymbolMaxHeight,
                                                     int32_t catImageWidth,
                                                     int32_t catImageMaxHeight) override {
    Call({"GetCategories",
          {{"assNumberDZB", assNumberDZB},
           {"catSymbolWidth", Zahl(catSymbolWidth)},
           {"catSymbolMaxHeight", Zahl(catSymbolMaxHeight)},
           {"catImageWidth", Zahl(catImageWidth)},
           {"catImageMaxHeight", Zahl(catImageMaxHeight)}}});
    return std::make_unique<GetCategoriesResult>();
  }
  std::unique_ptr<GetServicesResult> GetServices(const std::string& assNumberDZB,
                                                 int32_t srvSymbolWidth,
                                                 int32_t srvSymbolMaxHeight) override {
    Call({"GetServices",
          {{"assNumberDZB", assNumberDZB},
           {"srvSymbolWidth", Zahl(srvSymbolWidth)},
           {"srvSymbolMaxHeight", Zahl(srvSymbolMaxHeight)}}});
    return std::make_unique<GetServicesResult>();
  }
  std::unique_ptr<GetBrandsResult> GetBrands(const std::string& assNumberDZB, int32_t linLogoWidth,
                                             int32_t linLogoMaxHeight) override {
    Call({"GetBrands",
          {{"assNumberDZB", assNumberDZB},
           {"linLogoWidth", Zahl(linLogoWidth)},
           {"linLogoMaxHeight", Zahl(linLogoMaxHeight)}}});
    return std::make_unique<GetBrandsResult>();
  }
  std::unique_ptr<GetIndustriesResult> GetIndustries() override {
    Call({"GetIndustries", {}});
    return std::make_unique<GetIndustriesResult>();
  }
  // Returns the raw answer text by hooking the transport's after-execute event for the length of
  // this one call.
  std::string GetShopModules(const std::string& AssociationNo, const std::string& NumberDZB,
                             const std::string& strAuthenticationHash) override {
    // The answer is read here and then handed to the transport's own event as well.
    std::string raw;
    auto previous = rio_.OnAfterExecute;
    // The lambda captures raw and previous by reference; both outlive it because restore below is
    // destroyed first and puts the old handler back.
    rio_.OnAfterExecute = [&](const std::string& method, platform::SoapAnswer& answer) {
      char buf[64 * 1024];
      // Reads the answer in 64 KiB chunks until Read returns 0, then rewinds it so the previous
      // handler still sees the whole answer.
      for (size_t n; (n = answer.Read(buf, sizeof buf)) > 0;) raw.append(buf, n);
      answer.Rewind();
      if (previous) previous(method, answer);
    };
    // Restores the handler in its destructor, so the hook is removed even when Call throws.
    struct Restore {
      SoapTransport& rio;
      decltype(previous)& handler;
      ~Restore() { rio.OnAfterExecute = std::move(handler); }
    } restore{rio_, previous};
    Call({"GetShopModules",
          {{"AssociationNo", AssociationNo},
           {"NumberDZB", NumberDZB},
           {"strAuthenticationHash", strAuthenticationHash}}});
    return raw;
  }

 private:
  // Every operation goes through this one path, with the namespace given at construction.
  void Call(const SoapCall& call) { rio_.Execute(ns_, call); }

  // Points either at a transport owned by the caller, which must outlive the proxy, or at owned_.
  SoapTransport& rio_;
  // Non-null only when CreateWebServicesProxy created the transport itself; it keeps that
  // transport alive for as long as rio_ refers to it.
  std::unique_ptr<SoapTransport> owned_;
  std::string ns_;
};

}  // namespace

// ---- the service ----

bool IstRimEndpoint(std::string_view endpoint) {
  // Accepts only scheme, host and optional port with at most one trailing slash; e.g. an https
  // endpoint with host a.b and port 8443 plus "/" passes, while any path fails because '/' is not
  // an allowed host character.
  size_t at = 0;
  if (platform::StartsWithIgnoreCase(endpoint, "https://")) {
    at = 8;
  } else if (platform::StartsWithIgnoreCase(endpoint, "http://")) {
    at = 7;
  } else {
    return false;
  }
  std::string_view rest = endpoint.substr(at);
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view host = rest, port;
  // Bracketed host: there must be at least one character between the brackets, all hex digits, ':'
  // or '.'; after ']' only the end or ":port" may follow.
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos || close < 2) return false;
    for (char c : rest.substr(1, close - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    host = {};
    rest = rest.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    port = rest.empty() ? std::string_view() : rest.substr(1);
    // A bare ':' after ']' is rejected, so a port that is announced must also be given.
    if (rest.size() == 1) return false;
  } else {
    const size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
      host = rest.substr(0, colon);
      port = rest.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (host.empty()) return false;
    for (char c : host) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    }
  }
  if (!port.empty()) {
    // More than five digits is rejected before stoi, so the conversion cannot overflow; the range
    // check then rejects 0 and values above 65535.
    if (port.size() > 5) return false;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
    }
    const int p = std::stoi(std::string(port));
    if (p < 1 || p > 65535) return false;
  }
  return true;
}

std::string RimDienst::ServiceAddress() const {
  std::string base = endpoint;
  // Only one trailing slash is removed before kRimServicePath is appended.
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + kRimServicePath;
}

RimDienst LeseRimDienst() {
  host::ProgramSettings& s = host::Current().Settings();
  // Each value is trimmed; an unset key is treated the same as an empty one.
  auto get = [&](const char* key) {
    return std::string(platform::Trim(s.Get("RIMIMPORT", "WEBSERVICE", key)));
  };
  RimDienst d;
  d.endpoint = get("Endpoint");
  d.name_space = get("Namespace");
  d.ca_file = get("CAFile");
  // Optional; when empty, d.timeout_s keeps the value RimDienst starts with.
  const std::string timeout = get("TimeoutS");
  if (d.endpoint.empty()) {
    throw std::invalid_argument(
        "Kein Endpunkt des RIM-Webservice eingestellt (RIMIMPORT, "
        "WEBSERVICE, Endpoint)");
  }
  if (!IstRimEndpoint(d.endpoint)) {
    throw std::invalid_argument("Der Endpunkt des RIM-Webservice " + host::Quoted(d.endpoint) +
                                " besteht nicht aus Schema, Rechner und Port");
  }
  if (d.name_space.empty()) {
    throw std::invalid_argument(
        "Kein Namensraum des RIM-Webservice eingestellt (RIMIMPORT, "
        "WEBSERVICE, Namespace)");
  }
  if (!timeout.empty()) {
    const std::optional<int64_t> t = platform::TryParseInt(timeout);
    // TryParseInt giving nothing and values outside 1..86400 are both rejected; e.g. "0" and
    // "90000" throw, "30" sets 30 seconds.
    if (!t || *t < 1 || *t > 86400) {
      throw std::invalid_argument("Die Zeitgrenze des RIM-Webservice " + host::Quoted(timeout) +
                                  " ist keine Zahl von Sekunden (1 bis 86400)");
    }
    d.timeout_s = static_cast<long>(*t);
  }
  return d;
}

std::unique_ptr<WebServicesSoap> CreateWebServicesProxy(bool UseWSDL, std::string Addr,
                                                        SoapTransport* HTTPRIO,
                                                        const RimDienst& dienst) {
  std::unique_ptr<SoapTransport> owned;
  // Without a caller transport one is created here and handed to the proxy as owned, so it lives
  // as long as the proxy.
  if (!HTTPRIO) {
    owned = std::make_unique<SoapTransport>();
    HTTPRIO = owned.get();
  }
  // An explicit Addr is used as it is; otherwise the service address is taken, with "?WSDL"
  // appended only in WSDL mode.
  if (Addr.empty()) Addr = dienst.ServiceAddress() + (UseWSDL ? "?WSDL" : "");
  HTTPRIO->SetCAFile(dienst.ca_file);
  HTTPRIO->SetCallTimeout(dienst.timeout_s);
  if (UseWSDL) {
    WsdlPort port;
    // The whole WSDL is parsed inside the Get callback, where the answer can be read; port
    // collects the address while parsing.
    HTTPRIO->Get(Addr, [&](platform::SoapAnswer& answer) {
      platform::xml::Parse(
          "WSDL", [&](char* buffer, size_t size) { return answer.Read(buffer, size); }, port);
    });
    if (!port.found() || port.location().empty()) {
      throw std::invalid_argument(
          "Die Dienstbeschreibung nennt keinen Port WebServicesSoap12 des Dienstes WebServices");
    }
    const std::string origin = Herkunft(Addr);
    // The address from the WSDL must have the same scheme, host and port as the address it was
    // fetched from, defaults filled in; an Addr that Herkunft cannot use rejects any WSDL.
    if (origin.empty() || Herkunft(port.location()) != origin) {
      throw std::invalid_argument("Die Dienstbeschreibung verweist auf eine andere Adresse: " +
                                  host::Quoted(port.location()));
    }
    HTTPRIO->SetURL(port.location());
    HTTPRIO->SetVersion(platform::SoapVersion::k12);
  } else {
    HTTPRIO->SetURL(Addr);
    HTTPRIO->SetVersion(platform::SoapVersion::k11);
  }
  SoapTransport& rio = *HTTPRIO;
  return std::make_unique<TWebServicesSoapProxy>(rio, std::move(owned), dienst.name_space);
}

// ---- numbers ----

int32_t RimZahl(std::string_view text) {
  // Accepts one leading '+'; from_chars also accepts '-', so "-1" and an unreadable text both give
  // -1, e.g. " +42 " gives 42 and "12a", "" or a value beyond int32_t give -1.
  text = platform::Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

// ---- the reader ----

// The parser's events, handed to the reader.
class TORB_XML_Reader::Events : public platform::xml::SaxHandler {
 public:
  // Forwards parser events to the reader; Stop asks OnStop and returns false when no OnStop is
  // set, so parsing is only cut short by the caller.
  explicit Events(TORB_XML_Reader& r) : r_(r) {}
  void StartDocument() override { r_.xmlStartDocument(); }
  void StartElement(std::string_view name, std::string_view,
                    std::span<const platform::xml::Attribute>) override {
    r_.xmlStartElement(name);
  }
  void Characters(std::string_view text) override { r_.xmlCharacters(text); }
  void EndElement(std::string_view) override { r_.xmlEndElement(); }
  bool Stop() override { return r_.OnStop && r_.OnStop(); }

 private:
  TORB_XML_Reader& r_;
};

TORB_XML_Reader::TORB_XML_Reader() {
  // Starts with nodes_ holding just node 0, which stands for the document and is the parent of the
  // top-level element.
  clear();
}

TORB_XML_Reader::~TORB_XML_Reader() = default;

void TORB_XML_Reader::clear() {
  // Node 0 is kept; shrink_to_fit releases the memory of a large earlier file.
  nodes_.assign(1, Node{});
  nodes_.shrink_to_fit();
  names_.clear();
  name_ids_.clear();
  keep_.clear();
  keep_names_.clear();
  open_.clear();
  selections_.clear();
  field_of_name_.clear();
  row_texts_.clear();
  row_texts_.shrink_to_fit();
}

// Both forms are kept: names are compared while streaming, name ids while building the tree.
void TORB_XML_Reader::Keep(const std::vector<std::string>& path) {
  keep_names_ = path;
  keep_.clear();
  for (const std::string& n : path) keep_.push_back(NameId(n));
}

// Interns a name: an existing id is returned, otherwise the next index of names_ becomes its id.
uint32_t TORB_XML_Reader::NameId(std::string_view name) {
  auto it = name_ids_.find(name);
  if (it != name_ids_.end()) return it->second;
  const auto id = static_cast<uint32_t>(names_.size());
  names_.emplace_back(name);
  name_ids_.emplace(names_.back(), id);
  return id;
}

void TORB_XML_Reader::LoadFromFile(const std::filesystem::path& AFilename) {
  Events events(*this);
  try {
    // Whether rows are streamed or a tree is built depends on row_fn_ while the events arrive, so
    // StreamRows sets it before calling this.
    platform::xml::ParseFile(AFilename, events);
  } catch (...) {
    // Nothing of a file that could not be read completely is kept.
    nodes_.assign(1, Node{});
    open_.clear();
    selections_.clear();
    throw;
  }
}

// Each parse starts from an empty tree and no open elements or cached selections.
void TORB_XML_Reader::xmlStartDocument() {
  nodes_.assign(1, Node{});
  open_.clear();
  selections_.clear();
  // The parser hands line ends on as LF; carriage returns in a text stay as they were sent
  // (as "&#13;").
}

void TORB_XML_Reader::xmlStartElement(std::string_view name) {
  // open_ mirrors the parser's stack of open elements; each entry says what its element is (path
  // node, row, field or nothing) and is popped in xmlEndElement.
  const size_t depth = open_.size() + 1;
  const Open parent = open_.empty() ? Open{0, true, keep_.empty(), true} : open_.back();
  Open now;
  if (row_fn_) {
    // Streaming: a field of the row being read, or an element on the path, or a new row.
    if (parent.row) {
      // The rows of an answer hold their fields in the same order: the field after the last one
      // is tried first, by its name, before the look-up.
      uint32_t f = kNone;
      // Example: after "level" matched field 0, next_field_ is 1, so a following "catID" is
      // matched by one comparison against fields[1] without a lookup.
      if (next_field_ < stream_fields_->size() && (*stream_fields_)[next_field_] == name) {
        f = next_field_;
      } else if (const auto it = name_ids_.find(name);
                 it != name_ids_.end() && it->second < field_of_name_.size()) {
        f = field_of_name_[it->second];
      }
      if (f != kNone) {
        next_field_ = f + 1;
        // Only the first occurrence of a field in a row is recorded; a repeated field element gets
        // no field and its text is dropped.
        if (!(row_present_ & (uint64_t{1} << f))) {
          row_present_ |= uint64_t{1} << f;
          now.field = f;
        }
      }
    } else if (parent.on_path && depth <= keep_.size()) {
      if (keep_names_[depth - 1] == name) {
        if (depth == keep_.size()) {
          // Rows are only taken under the first occurrence of each path element; later occurrences
          // still get a node but their rows are not handed on.
          if (parent.first) {
            now.row = true;
            row_present_ = 0;
            next_field_ = 0;
            // Texts of the previous row are emptied here, not after the callback, so the callback
            // may swap them out.
            for (std::string& t : row_texts_) t.clear();
          }
        } else {
          now.on_path = true;
          now.first = parent.first && nodes_[parent.node].first_child == kNone;
        }
      }
    }
  } else if (parent.node != kNone) {
    // Building the tree: everything below the last path element is stored, and above it only
    // elements whose name id matches keep_ at that depth.
    if (parent.below) {
      now.below = true;
    } else if (parent.on_path && depth <= keep_.size()) {
      const auto it = name_ids_.find(name);
      if (it != name_ids_.end() && it->second == keep_[depth - 1]) {
        now.on_path = true;
        now.below = depth == keep_.size();
      }
    }
  }
  // In streaming mode rows and fields get no node; only path elements are added to the tree, which
  // IstAntwort reads afterwards.
  if (now.on_path || now.below) {
    const auto node = static_cast<uint32_t>(nodes_.size());
    Node n;
    n.name = NameId(name);
    nodes_.push_back(std::move(n));
    Node& p = nodes_[parent.node];
    // Children are appended through last_child, which keeps document order in the first_child/next
    // chain.
    if (p.last_child == kNone) {
      p.first_child = node;
    } else {
      nodes_[p.last_child].next = node;
    }
    p.last_child = node;
    now.node = node;
  }
  open_.push_back(now);
  platform::ProcessMessages(300);
}

void TORB_XML_Reader::xmlCharacters(std::string_view text) {
  if (!open_.empty()) {
    const Open& o = open_.back();
    if (o.field != kNone) {
      // Text may arrive in several pieces, so it is appended; while streaming, only field texts
      // are kept.
      row_texts_[o.field] += text;
    } else if (o.node != kNone && !row_fn_) {
      nodes_[o.node].text += text;
    }
  }
  platform::ProcessMessages(300);
}

void TORB_XML_Reader::xmlEndElement() {
  if (!open_.empty()) {
    const bool row = open_.back().row;
    open_.pop_back();
    // The row is handed on after its element closes, with bit i of row_present_ set when field i
    // occurred.
    if (row) (*row_fn_)(row_texts_, row_present_);
  }
  platform::ProcessMessages(300);
}

void TORB_XML_Reader::StreamRows(const std::filesystem::path& AFilename,
                                 const std::vector<std::string>& path,
                                 const std::vector<std::string>& fields, const RowFn& row) {
  // Presence is tracked as bits of a uint64_t, hence at most 64 fields.
  if (fields.size() > 64) throw std::invalid_argument("StreamRows: more than 64 fields");
  Keep(path);
  field_of_name_.clear();
  for (size_t i = 0; i < fields.size(); ++i) {
    const uint32_t id = NameId(fields[i]);
    // field_of_name_ is indexed by name id; when a name is listed twice, its first position wins.
    if (field_of_name_.size() <= id) field_of_name_.resize(id + 1, kNone);
    if (field_of_name_[id] == kNone) field_of_name_[id] = static_cast<uint32_t>(i);
  }
  row_texts_.resize(fields.size());
  stream_fields_ = &fields;
  row_fn_ = &row;
  // Resets the pointers to the caller's arguments when leaving, also when LoadFromFile throws, so
  // later plain loads build a tree again.
  struct Ende {
    TORB_XML_Reader& r;
    ~Ende() {
      r.row_fn_ = nullptr;
      r.stream_fields_ = nullptr;
    }
  } ende{*this};
  LoadFromFile(AFilename);
}

const std::vector<uint32_t>& TORB_XML_Reader::Children(uint32_t node, uint32_t name) const {
  // Key: node id in the high 32 bits, name id in the low 32.
  const uint64_t key = (uint64_t{node} << 32) | name;
  const auto it = selections_.find(key);
  if (it != selections_.end()) return it->second;
  scratch_.clear();
  size_t scanned = 0;
  for (uint32_t c = nodes_[node].first_child; c != kNone; c = nodes_[c].next, ++scanned) {
    if (nodes_[c].name == name) scratch_.push_back(c);
  }
  // The rows of an answer are asked for one by one: a long list is kept, so that every row is
  // found without walking its siblings again.
  if (scanned >= kKeptSelection) return selections_.emplace(key, scratch_).first->second;
  return scratch_;
}

// A path alternates names and optional indices; a name without an index picks its first match,
// e.g. {"a", 2} picks the third "a" child of node 0.
uint32_t TORB_XML_Reader::Resolve(const TElementPath& path, size_t steps) const {
  uint32_t at = 0;
  for (size_t i = 0; i < steps; ++i) {
    const auto* name = std::get_if<std::string>(&path[i]);
    if (!name) return kNone;  // an index must follow a name
    const auto it = name_ids_.find(*name);
    if (it == name_ids_.end()) return kNone;
    const std::vector<uint32_t>& selected = Children(at, it->second);
    size_t pick = 0;
    // An int directly after a name is consumed as that name's index in the same step.
    if (i + 1 < steps && std::holds_alternative<int>(path[i + 1])) {
      const int index = std::get<int>(path[i + 1]);
      if (index < 0) return kNone;
      pick = static_cast<size_t>(index);
      ++i;
    }
    if (pick >= selected.size()) return kNone;
    at = selected[pick];
  }
  return at;
}

// When the path ends in an index, the result is only whether that element exists (0 or 1);
// otherwise it counts the children with the last name under the resolved parent.
int TORB_XML_Reader::GetElementCount(const TElementPath& Element) const {
  if (Element.empty()) return 0;
  const auto* last = std::get_if<std::string>(&Element.back());
  if (!last) return Resolve(Element, Element.size()) == kNone ? 0 : 1;
  const uint32_t parent = Resolve(Element, Element.size() - 1);
  if (parent == kNone) return 0;
  const auto it = name_ids_.find(*last);
  if (it == name_ids_.end()) return 0;
  return static_cast<int>(Children(parent, it->second).size());
}

std::string TORB_XML_Reader::GetElementValue(const TElementPath& Element) const {
  const uint32_t node = Element.empty() ? kNone : Resolve(Element, Element.size());
  // Node 0 is the document itself and has no text, so it reads as empty like a missing element.
  return node == kNone || node == 0 ? std::string() : nodes_[node].text;
}

std::string TORB_XML_Reader::TakeElementValue(const TElementPath& Element) {
  const uint32_t node = Element.empty() ? kNone : Resolve(Element, Element.size());
  // The text is moved out of the node, so a later read of the same element cannot be relied on to
  // return it.
  return node == kNone || node == 0 ? std::string() : std::move(nodes_[node].text);
}

void TORB_XML_Reader::ForEachRowField(
    const std::vector<std::string>& row_path,
    const std::function<void(int row, std::string_view field, std::string& text)>& visit) {
  // Works on a built tree; row numbers count only children named like the last path element, and
  // every child of a row is visited in document order with its text open to change.
  if (row_path.empty()) return;
  const TElementPath parent_path(row_path.begin(), row_path.end() - 1);
  const uint32_t parent = Resolve(parent_path, parent_path.size());
  const auto row_name = name_ids_.find(row_path.back());
  if (parent == kNone || row_name == name_ids_.end()) return;
  int row = 0;
  for (uint32_t r = nodes_[parent].first_child; r != kNone; r = nodes_[r].next) {
    if (nodes_[r].name != row_name->second) continue;
    for (uint32_t f = nodes_[r].first_child; f != kNone; f = nodes_[f].next) {
      visit(row, names_[nodes_[f].name], nodes_[f].text);
    }
    ++row;
  }
}

// ---- the answers ----

const std::vector<std::string>& KategorienPfad() {
  // Local element names from the SOAP envelope down to each category row; StreamRows hands on the
  // rows at the last step.
  static const std::vector<std::string> p = {"Envelope",
                                             "Body",
                                             "GetCategoriesResponse",
                                             "GetCategoriesResult",
                                             "diffgram",
                                             "DocumentElement",
                                             "GetCategoriesList"};
  return p;
}

const std::vector<std::string>& MarkenPfad() {
  static const std::vector<std::string> p = {"Envelope",        "Body",     "GetBrandsResponse",
                                             "GetBrandsResult", "diffgram", "DocumentElement",
                                             "GetBrands"};
  return p;
}

// Works after streaming too, because path elements are kept as nodes; e.g. for "GetBrands" it
// looks for Envelope/Body/GetBrandsResponse.
bool IstAntwort(const TORB_XML_Reader& reader, const std::string& operation) {
  return reader.GetElementCount(
             {std::string("Envelope"), std::string("Body"), operation + "Response"}) > 0;
}

bool ReadCategories(TORB_XML_Reader& reader, const std::filesystem::path& AFilename,
                    const CategoryFn& row) {
  static const std::vector<std::string> felder = {
      "level", "catID", "catParentID", "catNameDE", "catPublic", "SymbolURL", "ImageURL"};
  // Clearing before and after frees the tree from earlier reads and from this one.
  reader.clear();
  TORB_RIMCategory c;
  reader.StreamRows(AFilename, KategorienPfad(), felder,
                    [&](std::span<std::string> t, uint64_t present) {
                      // A number field that is missing reads as -1, as an empty one does.
                      c.level = present & 1 ? RimZahl(t[0]) : -1;
                      // Bit i of present belongs to felder[i]: bit 2 is catID, bit 4 is
                      // catParentID.
                      c.catID = present & 2 ? RimZahl(t[1]) : -1;
                      c.ParentID = present & 4 ? RimZahl(t[2]) : -1;
                      // Swapping hands the row's text to c without copying; the old contents of c
                      // land in the row buffer, which is emptied at the next row.
                      c.catNameDE.swap(t[3]);
                      // Only the exact text "true" counts as true; "True" or "1" give false.
                      c.catPublic = t[4] == "true";
                      c.SymbolURL.swap(t[5]);
                      c.ImageURL.swap(t[6]);
                      // The same c is reused for every row, so the callback must copy or move out
                      // what it keeps.
                      row(c);
                    });
  // Rows come only from below the answer's own element: none were handed on otherwise.
  const bool antwort = IstAntwort(reader, "GetCategories");
  reader.clear();
  return antwort;
}

bool ReadBrands(TORB_XML_Reader& reader, const std::filesystem::path& AFilename,
                const BrandFn& row) {
  static const std::vector<std::string> felder = {"linID",     "linBrand",  "linInfoDE",
                                                  "linInfoEN", "linInfoFR", "linInfoIT",
                                                  "linInfoNL", "LogoURL"};
  reader.clear();
  TORB_RIMBrand b;
  reader.StreamRows(AFilename, MarkenPfad(), felder,
                    [&](std::span<std::string> t, uint64_t present) {
                      // Bit 1 is linID, the only number field; text fields are swapped out of the
                      // row buffer as in ReadCategories.
                      b.linID = present & 1 ? RimZahl(t[0]) : -1;
                      b.linBrand.swap(t[1]);
                      b.linInfoDE.swap(t[2]);
                      b.linInfoEN.swap(t[3]);
                      b.linInfoFR.swap(t[4]);
                      b.linInfoIT.swap(t[5]);
                      b.linInfoNL.swap(t[6]);
                      b.LogoURL.swap(t[7]);
                      row(b);
                    });
  const bool antwort = IstAntwort(reader, "GetBrands");
  reader.clear();
  return antwort;
}

bool ReadCategories(TORB_XML_Reader& reader, const std::filesystem::path& AFilename,
                    TORB_RIMCategories& ACategories) {
  // Collected aside first: a file that cannot be read completely appends nothing.
  TORB_RIMCategories rows;
  // When the file is not a GetCategories answer, false is returned and ACategories is unchanged; a
  // thrown parse error also leaves it untouched.
  if (!ReadCategories(reader, AFilename,
                      [&](TORB_RIMCategory& c) { rows.push_back(std::move(c)); })) {
    return false;
  }
  ACategories.insert(ACategories.end(), std::make_move_iterator(rows.begin()),
                     std::make_move_iterator(rows.end()));
  return true;
}

bool ReadBrands(TORB_XML_Reader& reader, const std::filesystem::path& AFilename,
                TORB_RIMBrands& ABrands) {
  TORB_RIMBrands rows;
  // Same order as for categories: rows are appended to ABrands only after the whole file was read
  // and found to be a GetBrands answer.
  if (!ReadBrands(reader, AFilename, [&](TORB_RIMBrand& b) { rows.push_back(std::move(b)); })) {
    return false;
  }
  ABrands.insert(ABrands.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
  return true;
}

}  // namespace vela::generators
