/*
 * Builds the German help text for the command line and the aligned lists of registered generators
 * it ends with. IsHelpRequest decides whether help was asked for. HelpText assembles the fixed
 * usage, switch, exit-status and environment sections and inserts the suite folder. It then
 * appends either a note saying why no suite is available, or the output of GeneratorList called
 * once for exporters and once for importers. GeneratorList reads framework::RegisteredGenerators
 * on every call.
 */
#include "shell/Help.h"

#include <algorithm>

#include "framework/Registry.h"

namespace vela::shell {

// The switch may stand anywhere among the parameters. Only ASCII capitals are folded, so "-H",
// "/H" and "--HELP" also match.
bool IsHelpRequest(const std::vector<std::string>& params) {
  for (const std::string& p : params) {
    std::string lower = p;
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "--help" || lower == "-h" || lower == "/h" || lower == "-?" || lower == "/?") {
      return true;
    }
  }
  return false;
}

std::string GeneratorList(bool importer) {
  std::vector<framework::RegisteredGenerator> list = framework::RegisteredGenerators();
  // Keeps only the generators of the requested mode; the remaining entries keep their registry
  // order.
  std::erase_if(list, [&](const auto& g) { return g.importer != importer; });
  size_t width = 0;
  // The widest scheduler name sets the caption column. With "WEBSHOP" (7) and "MDEDAUDE" (8) the
  // width is 8, so WEBSHOP is followed by 3 spaces and MDEDAUDE by 2, and both captions start in
  // the same column. With no generators the result is an empty string.
  for (const auto& g : list) width = std::max(width, g.scheduler_name.size());
  std::string out;
  for (const auto& g : list) {
    out += "  " + g.scheduler_name + std::string(width - g.scheduler_name.size() + 2, ' ') +
           g.caption + "\n";
  }
  return out;
}

std::string HelpText(const std::filesystem::path& home, bool suite_installed,
                     const std::string& suite_note) {
  std::string t =
      "datenexport: Datenexport und Datenimport der VELA-Suite\n"
      "\n"
      "Aufruf:\n"
      "  datenexport                 Exporter im Browser: gibt die Adresse mit dem\n"
      "                              Zugangsschlüssel auf der Standardausgabe aus\n"
      "  datenexport -IMPORT         Importer im Browser\n"
      "  datenexport -N:<Name> [-L:<Konfiguration>] [-SI] [-Z] [-RZ:<Pfad>] [-IMPORT]\n"
      "                              ein Generator, unbeaufsichtigt (cron, systemd-Timer)\n"
      "  datenexport --help, -h      diese Hilfe; ändert nichts an der Suite\n"
      "\n"
      "Schalter (auch mit \"/\" statt \"-\"; von zwei gleichen gilt der spätere,\n"
      "andere Parameter werden übergangen):\n"
      "  -N:<Name>     Planername des Generators (siehe unten), Groß- und Kleinschreibung egal\n"
      "  -L:<Name>     benannte Konfiguration des Generators; ohne: die Standardkonfiguration.\n"
      "                Fehlt sie, läuft der Generator mit seinen Vorgaben und endet mit Status 1\n"
      "  -SI           keine Fortschrittszeile auf dem Terminal\n"
      "  -Z            den Zeitraum am Terminal erfragen; der Lauf gilt dann als nicht\n"
      "                unbeaufsichtigt (er speichert die Konfiguration)\n"
      "  -RZ:<Pfad>    Exportpfad (Schreibweise bleibt); Zeitraum: der Vormonat\n"
      "  -IMPORT       Importer statt Exporter\n"
      "\n"
      "Exit-Status:\n"
      "  0   der Lauf ist vollständig\n"
      "  1   der Lauf hatte Fehler, Protokolleinträge warten noch auf die Suite (spool),\n"
      "      oder die Suite oder die Anzeige ließ sich nicht öffnen\n"
      "  2   unbekannter Generator, ungültiger Konfigurationsname oder unbrauchbare Schalter\n"
      "  3   der Lauf wurde abgebrochen (SIGINT, SIGTERM) oder die Zeitraumfrage\n"
      "\n"
      "Umgebung:\n"
      "  VELA_HOME          Ordner der Suite (Datenbank und Ordner wie \"MDEData\"), jetzt:\n"
      "                     " +
      home.string() +
      "\n"
      "                     \"vela-suite init\" legt dort eine Suite an; datenexport legt keine "
      "an\n"
      "  VELA_HTTP_PORT     Port der Anzeige im Browser (ohne oder 0: ein freier Port)\n"
      "  VELA_HTTP_ADDRESS  Adresse der Anzeige (ohne: 127.0.0.1)\n"
      "  VELA_HTTP_HOSTS    weitere Hostnamen der Anzeige, durch Kommas getrennt\n"
      "\n";
  // Without a suite, its reason stands in place of both generator lists.
  if (!suite_installed) {
    t += "Generatoren: " + suite_note + "\n";
    return t;
  }
  const std::string exporters = GeneratorList(false);
  const std::string importers = GeneratorList(true);
  t += "Generatoren (Planername und Bezeichnung):\n";
  // A mode without generators is shown as "(keine)" instead of leaving its heading empty.
  t += " Exporter:\n" + (exporters.empty() ? std::string("  (keine)\n") : exporters);
  t += " Importer (mit -IMPORT):\n" + (importers.empty() ? std::string("  (keine)\n") : importers);
  return t;
}

}  // namespace vela::shell
