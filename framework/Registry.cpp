/*
 * Keeps the process-wide list of generator classes and their launcher classes, filled by
 * RegisterVODOveerator and read by the enumeration, lookup and administration list. Every public
 * function runs its body through Guarded under its own operation name and returns a neutral value
 * if the body fails. Each class's kind is also fetched through its own Guarded call in KindOf, so
 * a class whose kind cannot be found is logged and skipped while the rest are still handled.
 * Enumeration walks a copy of the list, while lookup and the administration list walk the live
 * vector.
 */
#include "framework/Registry.h"

#include <optional>

#include "framework/Guarded.h"
#include "host/Host.h"

namespace vela::framework {

namespace {

// A function-local static is built on first use, so registrations made from other static
// initialisers cannot reach the vector before it exists.
TVODOveRegInfoArr& Registry() {
  static TVODOveRegInfoArr registry;
  return registry;
}

// The kind-table entry of a registered class; nothing (logged) when the class has no kind or
// the suite does not know it, so one faulty class hides no other.
std::optional<host::KindInfo> KindOf(const TVODOveeratorClass& cls, std::string_view operation) {
  // The fallback is nullopt, so a failed kind lookup is logged under the caller's operation name
  // and the caller simply skips that entry.
  return Guarded(
      operation, [&] { return std::optional<host::KindInfo>(cls.KindInfo()); }, std::nullopt);
}

}  // namespace

void RegisterVODOveerator(const TVODOveeratorClass& cls, const TVODOveeratorEditClass* edit_cls) {
  // Duplicates are not checked; registering the same pair twice makes it appear twice in every
  // enumeration and list.
  Guarded("vodoveclass.RegisterVODOveerator",
          [&] { Registry().push_back({.TypKlasse = &cls, .EditTypKlasse = edit_cls}); });
}

void EnumVODOveerators(bool importer, const TEnumVODOveeratorProc& proc) {
  Guarded("vodoveclass.EnumVODOveerators", [&] {
    // Iterating a snapshot lets proc call RegisterVODOveerator without invalidating this loop;
    // pairs added during the walk are not visited.
    const TVODOveRegInfoArr copy = Registry();
    for (const TVODOveRegInfo& entry : copy) {
      std::optional<host::KindInfo> info =
          KindOf(*entry.TypKlasse, "vodoveclass.EnumVODOveerators");
      // Entries whose kind failed to resolve are dropped here, as are those of the other mode.
      if (info && info->is_importer == importer) proc(*entry.TypKlasse, entry.EditTypKlasse);
    }
  });
}

const TVODOveeratorClass* VODOveeratorClass_4_PlanerName(std::string_view planer_name,
                                                         bool importer) {
  return Guarded(
      "vodoveclass.VODOveeratorClass_4_PlanerName",
      [&]() -> const TVODOveeratorClass* {
        // Both the wanted name and each scheduler name go through ConfigName, so the comparison
        // sees them in the same form, as with "mdeDaude" and "MDEDAUDE".
        const std::string wanted = host::ConfigName(planer_name);
        for (const TVODOveRegInfo& entry : Registry()) {
          std::optional<host::KindInfo> info =
              KindOf(*entry.TypKlasse, "vodoveclass.VODOveeratorClass_4_PlanerName");
          if (info && info->is_importer == importer &&
              host::ConfigName(info->scheduler_name) == wanted) {
            // The first match in registration order wins, so a later class with the same scheduler
            // name is never returned.
            return entry.TypKlasse;
          }
        }
        return nullptr;
      },
      nullptr);
}

std::vector<RegisteredGenerator> RegisteredGenerators() {
  return Guarded("vodoveclass.RegisteredGenerators",
                 [&] {
                   std::vector<RegisteredGenerator> list;
                   for (const TVODOveRegInfo& entry : Registry()) {
                     std::optional<host::KindInfo> info =
                         KindOf(*entry.TypKlasse, "vodoveclass.RegisteredGenerators");
                     // A class without a resolvable kind is left out of the list; the failure has
                     // already been logged by KindOf.
                     if (!info) continue;
                     list.push_back({.kind = info->kind,
                                     .scheduler_name = info->scheduler_name,
                                     .caption = info->display_caption,
                                     .importer = info->is_importer,
                                     .class_name = entry.TypKlasse->name});
                   }
                   return list;
                 },
                 {});
}

void DeleteFilesInDirectory(const std::filesystem::path& dir,
                            const std::vector<std::string>& masks) {
  Guarded("vodoveclass.DeleteFilesInDirectory", [&] {
    host::Files& files = host::Current().FileSys();
    for (const std::string& mask : masks) {
      // Each mask has its own guard, so a failing search for one mask does not stop the later
      // masks.
      Guarded("vodoveclass.DoDeleteFiles", [&] {
        for (const std::filesystem::path& file : files.Search(dir, {mask})) {
          // A file that stays is reported; the others are still removed.
          if (!files.Delete(file)) {
            // The failure is logged and the loop goes on, so one locked file does not keep the
            // rest of the matches.
            host::Current().Errors().Add(host::LogLevel::Error, "vodoveclass.DoDeleteFiles", "",
                                         "Datei konnte nicht gelöscht werden: " + file.string());
          }
        }
      });
    }
  });
}

}  // namespace vela::framework
