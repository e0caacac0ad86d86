// The web-shop article document's schema (generators/webshop/webexport.xsd), built into
// vela-suite, and its installation into a suite.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/Host.h"

namespace vela::tools {

// The text of webexport.xsd as this build has it.
std::string_view WebExportSchema();

// What InstallWebExportSchema did.
enum class SchemaInstall { kWritten, kUnchanged, kReplaced };

// Installs the schema into the suite's folder "STAHILF" (made when missing): writes it when it is
// missing; keeps an installed file that differs as "webexport.xsd.bak" first, then replaces it.
// Raises host::FileError.
SchemaInstall InstallWebExportSchema(host::Host& suite, std::filesystem::path* installed = nullptr);

}  // namespace vela::tools
