/*
 * Gives the framework's test generator several class objects, one per kind, and registers them for
 * the interactive runner's tests. Each class object is a function-local static, so a kind has
 * exactly one object for the life of the process, and the generators it creates point back to that
 * same object. The class's property reader maps the lines of the generic settings dialog onto the
 * test generator's fields. Registration runs its body once per process however often it is called.
 */
#include "shell/testing/ShellTestGenerators.h"

#include <stdexcept>

#include "framework/Registry.h"
#include "framework/VODOveeratorEdit.h"

namespace vela::testing {

namespace {

// Kind is a template parameter so that each kind gets its own static object; the create lambda
// returns a generator bound to this same object.
template <int Kind>
const framework::TVODOveeratorClass& ClassOfKind() {
  static const framework::TVODOveeratorClass cls{
      .name = "TShellTestGen" + std::to_string(Kind),
      .create = [] { return std::make_unique<TShellTestGen>(ClassOfKind<Kind>()); },
      .kind = static_cast<uint8_t>(Kind),
  };
  return cls;
}

}  // namespace

// Keys that hold a number or a file (DATEI, ANZAHL, WARTEN, DATEIEN) keep their current value when
// absent. FEHLER and PROTOKOLL are true only for exactly "J". std::stoi throws on text that does
// not start with a number.
void TShellTestGen::Config_2_Properties(const std::string& config_text) {
  framework::SettingsList s;
  s.SetText(config_text);
  if (s.Has("DATEI")) FDatei = s.Value("DATEI");
  if (s.Has("ANZAHL")) FAnzahl = std::stoi(s.Value("ANZAHL"));
  FFehler = s.Value("FEHLER") == "J";
  if (s.Has("WARTEN")) FWartenMs = std::stoi(s.Value("WARTEN"));
  if (s.Has("DATEIEN")) FDateien = std::stoi(s.Value("DATEIEN"));
  FWarnung = s.Value("WARNUNG");
  FProtokoll = s.Value("PROTOKOLL") == "J";
  FListe = s.ReadList("LISTE");
}

// Only the kinds 0, 5, 34 and 57 have a class; any other kind throws std::invalid_argument.
const framework::TVODOveeratorClass& ShellTestClass(int kind) {
  switch (kind) {
    case 0:
      return ClassOfKind<0>();
    case 5:
      return ClassOfKind<5>();
    case 34:
      return ClassOfKind<34>();
    case 57:
      return ClassOfKind<57>();
  }
  throw std::invalid_argument("no shell test generator of kind " + std::to_string(kind));
}

// The lambda initialising a static bool makes later calls do nothing. Kind 57 is the only one
// registered without the edit base class.
void RegisterShellTestGenerators() {
  static const bool registered = [] {
    const framework::TVODOveeratorEditClass* base = &framework::TVODOveeratorEdit::Class();
    framework::RegisterVODOveerator(ShellTestClass(34), base);
    framework::RegisterVODOveerator(ShellTestClass(0), base);
    framework::RegisterVODOveerator(ShellTestClass(5), base);
    framework::RegisterVODOveerator(ShellTestClass(57), nullptr);
    return true;
  }();
  (void)registered;
}

}  // namespace vela::testing
