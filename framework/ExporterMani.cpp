#include "framework/ExporterMani.h"

#include <cstdlib>
#include <string_view>

#include "host/Host.h"

namespace vela::framework {

void TExporterMani::BookmarkExportError(int kind, std::string_view section, int number,
                                        std::string_view text, bool flag) {
  host::Current().Manifest().BookmarkExportError(kind, section, number, text, flag);
}

void TExporterMani::CommitExportErrors(int kind) {
  host::Current().Manifest().CommitExportErrors(kind);
}

void TExporterMani::DeleteOldExportErrors(int kind, bool enabled) {
  host::Current().Manifest().DeleteOldExportErrors(kind, enabled);
}

std::vector<std::string> TExporterMani::GetVorhandeneMerkmaleListe() {
  return host::Current().Manifest().ExistingFeatures();
}

std::vector<std::string> TExporterMani::GetVorhandeneWGS() {
  return host::Current().Manifest().ExistingGoodsGroups();
}

void TExporterMani::Log(int kind, std::string_view user, int value_1, int value_2,
                        std::string_view text) noexcept {
  if (host::HasCurrent()) {
    host::Current().Manifest().MenuLogAppend(kind, user, value_1, value_2, text);
  }
}

namespace {
// The export kind a scheduler's entry sets in the environment (VELA_EXPORTART: "V" or 1 a full
// export, "D" or 2 a difference export); 0 when it sets none or a value that names no kind.
int ExportKindFromEnvironment() {
  const char* v = std::getenv("VELA_EXPORTART");
  if (!v) return 0;
  const std::string_view s(v);
  if (s == "V" || s == "v" || s == "1") return 1;
  if (s == "D" || s == "d" || s == "2") return 2;
  return 0;
}
}  // namespace

bool TExporterMani::ExportMode(int& export_kind, int& export_type) {
  // The suite records both for a scheduled run; a scheduler's entry may choose the kind for one
  // run, so that one configuration runs as a full export on one day and a difference export on
  // the others.
  const host::ProgramContextData& data = host::Current().Context().Data();
  const int from_environment = ExportKindFromEnvironment();
  export_kind = from_environment != 0 ? from_environment : data.batch_export_kind;
  export_type = data.batch_export_type;
  return export_kind != 0 || export_type != 0;
}

const TExporterManiClass& TExporterMani_VODOVE::Class() {
  static const TExporterManiClass cls{
      .name = "TExporterMani_VODOVE",
      .create = [] { return std::make_unique<TExporterMani_VODOVE>(); },
      .kind = 5,
  };
  return cls;
}

}  // namespace vela::framework
