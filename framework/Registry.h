// The process-wide registry of generator classes. Every generator registers its class and its
// launcher class once at program start, before anything looks a generator up; the registry
// keeps registration order.
//
//   RegisterVODOveerator(TDaudeMDE::Class(), &TDaudeMDEEdit::Class());
//   const TVODOveeratorClass* cls = VODOveeratorClass_4_PlanerName("MDEDAUDE", false);
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/VODOveerator.h"
#include "framework/VODOveeratorEdit.h"

namespace vela::framework {

struct TVODOveRegInfo {
  const TVODOveeratorClass* TypKlasse = nullptr;
  const TVODOveeratorEditClass* EditTypKlasse = nullptr;
};
using TVODOveRegInfoArr = std::vector<TVODOveRegInfo>;

using TEnumVODOveeratorProc =
    std::function<void(const TVODOveeratorClass& cls, const TVODOveeratorEditClass* edit_cls)>;

// Appends a pair; the descriptors must live as long as the program (static objects).
void RegisterVODOveerator(const TVODOveeratorClass& cls, const TVODOveeratorEditClass* edit_cls);

// Calls proc for every registered pair whose kind is an importer (importer true) or an exporter
// (false), in registration order. Works on a copy, so proc may register.
void EnumVODOveerators(bool importer, const TEnumVODOveeratorProc& proc);

// The first registered class of the mode whose kind's scheduler name equals the name without
// regard to case; nullptr when there is none.
const TVODOveeratorClass* VODOveeratorClass_4_PlanerName(std::string_view planer_name,
                                                         bool importer);

// One line of the generator list an administration tool shows.
struct RegisteredGenerator {
  int kind = 0;
  std::string scheduler_name{};
  std::string caption{};
  bool importer = false;
  std::string class_name{};
};
// Every registered generator whose kind the installed suite knows, in registration order.
std::vector<RegisteredGenerator> RegisteredGenerators();

// Removes the files of dir (not of its subfolders) that match any of the masks, mask by mask.
void DeleteFilesInDirectory(const std::filesystem::path& dir,
                            const std::vector<std::string>& masks);

}  // namespace vela::framework
