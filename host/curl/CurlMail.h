// Sending mail on libcurl's SMTP, with the message written as MIME by GMime into an owner-only
// file that is streamed to the server. Both libraries are loaded on the first mail.
//
// Trust: "starttls" accounts require STARTTLS (never fall back to plain text), "implicit" ones
// speak TLS from the first byte; the server's certificate and name are verified (against the
// account's CA file when it has one). The password reaches libcurl through its option only and
// is never logged. Addresses, subject and attachment names are checked before connecting.
#pragma once

#include <string>

#include "host/Mail.h"

namespace vela::host::curl {

// Sends the message through the account with its secret. A failure before the server was told the
// sender (connecting, TLS, login) is MailResult::kConnect, a later one kSend, one found before
// connecting kRefused.
MailResult SendCurlMail(const MailAccount& account, const MailMessage& message,
                        const std::string& secret);

}  // namespace vela::host::curl
