/*
 * Converts between an account's TLS modes and their stored names and default ports, checks an
 * account's names, and splits and checks recipient addresses. Every function works only on its
 * arguments and keeps no state. Address problems come back as text or nullopt; only
 * CheckMailAccountNames raises, through CheckName.
 */
#include "host/Mail.h"

#include "host/Names.h"

namespace vela::host {

std::string_view MailTlsName(MailTls t) {
  // STARTTLS falls out of the switch, so it and any value outside the three named modes both give
  // "starttls".
  switch (t) {
    case MailTls::kImplicit:
      return "implicit";
    case MailTls::kNone:
      return "none";
    case MailTls::kStartTls:
      break;
  }
  return "starttls";
}

std::optional<MailTls> ParseMailTls(std::string_view text) {
  std::string t(text);
  // Only ASCII letters are lowered, so "STARTTLS" and "StartTls" both match.
  for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (t.empty() || t == "starttls") return MailTls::kStartTls;
  if (t == "implicit") return MailTls::kImplicit;
  if (t == "none") return MailTls::kNone;
  return std::nullopt;
}

int DefaultMailPort(MailTls t) {
  switch (t) {
    case MailTls::kImplicit:
      return 465;
    case MailTls::kNone:
      return 25;
    case MailTls::kStartTls:
      break;
  }
  return 587;
}

void CheckMailAccountNames(const MailAccount& a) {
  CheckName(a.name, "mail account name");
  // An empty program key marks a general account and is not held to the name rule.
  if (!a.program_key.empty()) CheckName(a.program_key, "program key");
}

std::vector<std::string> SplitMailAddresses(std::string_view list) {
  std::vector<std::string> out;
  size_t start = 0;
  // The <= reads the text after the last separator. For "a;b" the parts are "a" and "b", then
  // start becomes 4 and the loop stops. A trailing or doubled separator yields an empty part,
  // which is dropped.
  while (start <= list.size()) {
    size_t end = list.find_first_of(";,", start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view part = list.substr(start, end - start);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
    if (!part.empty()) out.emplace_back(part);
    start = end + 1;
  }
  return out;
}

std::optional<std::string> CheckMailAddress(std::string_view text) {
  if (text.empty()) return "the address is empty";
  if (text.size() > 254) return "the address is longer than 254 characters";
  const size_t at = text.find('@');
  // The single '@' needs at least one byte on each side, so "@x", "x@" and "a@b@c" are refused.
  if (at == std::string_view::npos || at == 0 || at + 1 >= text.size() ||
      text.find('@', at + 1) != std::string_view::npos) {
    return "the address " + Quoted(text) + " is not of the form local@domain";
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const bool ok =
        alnum || (i < at ? std::string_view("!#$%&'*+-/=?^_`{|}~.").find(static_cast<char>(c)) !=
                               std::string_view::npos
                         : (c == '.' || c == '-' || c == '@'));
    if (!ok) return "the address " + Quoted(text) + " holds a character not allowed there";
  }
  const std::string_view domain = text.substr(at + 1);
  if (domain.front() == '.' || domain.back() == '.' ||
      domain.find("..") != std::string_view::npos) {
    return "the address " + Quoted(text) + " has no valid domain";
  }
  return std::nullopt;
}

}  // namespace vela::host
