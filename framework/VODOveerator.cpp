/*
 * Base of a generator, built on its class object, which gives the generator's kind, either its own
 * or that of its exporter manifest class, and the host's information for that kind. The run
 * methods reset the counters, hand the work to the exporter manifest with callbacks for file names
 * and progress, and load or save the configuration through Init and Done. LoadSaveProps points the
 * configuration store, fmsConfig, at the kind's key and entry before each load, save or dialog.
 * strConfig holds the current settings and FCfgUsername the configuration's name. The settings
 * frame is created once and kept, and its buttons run the load, save and delete dialogs and close
 * the dialog form.
 */
#include "framework/VODOveerator.h"

#include <limits>
#include <stdexcept>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Application.h"

namespace vela::framework {

namespace {

bool IsBlank(std::string_view text) {
  for (char c : text) {
    // Any byte up to the space counts as blank. The unsigned cast keeps bytes above 127 from
    // counting, and an empty text is blank.
    if (static_cast<unsigned char>(c) > ' ') return false;
  }
  return true;
}

// Counters only feed the display; past the 32-bit range they stay at the maximum.
void CountOne(int32_t& counter) {
  // The counter stops at the maximum instead of overflowing.
  if (counter < std::numeric_limits<int32_t>::max()) ++counter;
}

}  // namespace

uint8_t TVODOveeratorClass::VODOveerator() const {
  // The class's own kind wins. Only without it is the manifest class asked, and with neither the
  // call throws with the class's name.
  if (kind) return *kind;
  if (exporter_mani_class) return exporter_mani_class->VODOveerator();
  throw std::runtime_error("Kein VODOveeratortyp definiert: " + name);
}

host::KindInfo TVODOveeratorClass::KindInfo() const {
  const uint8_t k = VODOveerator();
  std::optional<host::KindInfo> info = host::Current().Kinds().Get(k);
  // The message shows only the low seven bits of the kind.
  if (!info) throw std::runtime_error("Unbekannte Generatorart: " + std::to_string(k & 127));
  return *info;
}

TVODOveerator::TVODOveerator(const TVODOveeratorClass& cls) : class_(cls) {
  // Until a generator addresses its own configurations the store points at the shared entry.
  Guarded("TVODOveerator.VODOveeratorCreate", [&] {
    fmsConfig.SetAddress({host::Current().Context().ContextText(), "MDECFG", "VODOVE"});
  });
}

TVODOveerator::~TVODOveerator() = default;

// ---- run protocol ----

void TVODOveerator::Init(std::string_view user_name) {
  Guarded("TVODOveerator.Init", [&] {
    // FCfgUsername is set before Resources_InitF, which may replace it with the name actually
    // loaded.
    FInitialized = true;
    FCfgUsername = user_name;
    Resources_Create();
    Resources_InitF(user_name);
  });
}

void TVODOveerator::Done(std::string_view user_name) {
  Guarded("TVODOveerator.Done", [&] {
    FInitialized = false;
    FCfgUsername = user_name;
    Resources_DoneF(user_name);
  });
  // Resources are released even when saving failed.
  Guarded("TVODOveerator.Done", [&] {
    FInitialized = false;
    Resources_Destroy();
  });
}

void TVODOveerator::NutzerZeitraum(TDateTime, TDateTime, const std::string&) {}

void TVODOveerator::Verarbeiten_Start() {
  Guarded("TVODOveerator.Verarbeiten_Start", [&] {
    // Clears the abort flag, every counter, the current file, the downloads and the collected
    // files, so nothing from an earlier run is counted.
    FAbort = false;
    FFileCount = 0;
    FCurFileCount = 0;
    FCurrentFile.clear();
    FFileSetCount = 0;
    FSetCount = 0;
    FDownloads.clear();
    FilesClear();
  });
}

void TVODOveerator::Verarbeiten() {
  Guarded("TVODOveerator.Verarbeiten", [&] {
    // Without a manifest class nothing is processed, although ExporterMani_GoC could create a
    // default manifest.
    if (!ExporterManiClass()) return;
    TExporterMani* mani = ExporterMani_GoC();
    if (!mani) return;
    // Each file name resets the per-file count. Each progress call counts one set and returns
    // false once Abort() reports an abort.
    mani->Verarbeiten(FBatchMode, FCfgUsername,
                      {.set_file_name = [this](const std::string& f) { SetFileName(f); },
                       .progress = [this] { return Progress(); }});
  });
}

void TVODOveerator::Verarbeiten_Ende() {
  Guarded("TVODOveerator.Verarbeiten_Ende", [&] {
    // After an abort the collected files are discarded, and only a completed run reaches the
    // clean-up hook.
    if (FAbort) FilesClear();
    if (!FAbort) AufraeumenNachVerarbeitung();
  });
}

bool TVODOveerator::Progress() {
  CountOne(FFileSetCount);
  CountOne(FSetCount);
  DoProgress();
  return !Abort();
}

void TVODOveerator::SetFileName(const std::filesystem::path& file_name) {
  FCurrentFile = file_name;
  // The per-file set count restarts at 0 with each new file.
  FFileSetCount = 0;
  DoProgress();
}

void TVODOveerator::SetAbort(bool value) {
  FAbort = value;
}

void TVODOveerator::DoProgress() {
  Guarded("TVODOveerator.DoProgress", [&] {
    if (FOnProgress) {
      FOnProgress(*this, FCurrentFile, FFileCount, FCurFileCount, FFileSetCount, FSetCount,
                  FSetCountStr, FAbort);
    }
    platform::ProcessMessages(300);
  });
}

void TVODOveerator::AufraeumenNachVerarbeitung() {}

// ---- resources ----

void TVODOveerator::Resources_Create() {}

void TVODOveerator::Resources_Destroy() {
  // Releases the log file held by FLogFile.
  Guarded("TVODOveerator.Resources_Destroy", [&] { FLogFile.reset(); });
}

void TVODOveerator::Resources_InitF(std::string_view user_name) {
  Guarded("TVODOveerator.Resources_InitF", [&] {
    // Without this generator's address the load would read another generator's settings.
    if (LoadSaveProps()) Config_Load(user_name);
  });
}

void TVODOveerator::Resources_DoneF(std::string_view user_name) {
  Guarded("TVODOveerator.Resources_DoneF", [&] {
    // Nothing is saved unless Config_SaveOnDone() allows it.
    if (!Config_SaveOnDone()) return;
    if (LoadSaveProps()) Config_Save(user_name);
  });
}

// ---- named configurations ----

std::string TVODOveerator::GetCfgUsername(std::string_view default_name) const {
  // An empty configuration name gives the caller's default_name.
  return FCfgUsername.empty() ? std::string(default_name) : FCfgUsername;
}

bool TVODOveerator::LoadSaveProps() {
  return Guarded(
      "TVODOveerator.LoadSaveProps",
      [&] {
        // KindInfo throws for a missing or unknown kind. The address is then left as it was, and
        // the true below is never reached.
        host::KindInfo info = class_.KindInfo();
        fmsConfig.SetAddress(
            {host::Current().Context().ContextText(), info.key_text, info.store_entry});
        return true;
      },
      false);
}

void TVODOveerator::Config_Load(std::string_view config_name) {
  Guarded("TVODOveerator.Config_Load", [&] {
    // A blank name loads the default entry and clears FCfgUsername. A named configuration that the
    // store lacks throws, with a text built from the name and the store's names.
    if (IsBlank(config_name)) {
      fmsConfig.LoadDefault();
      FCfgUsername.clear();
    } else {
      const std::string name = host::ConfigName(config_name);
      if (!fmsConfig.Exists(name)) {
        throw std::runtime_error("Could not find given configuration! " +
                                 MissingConfigurationText(name, fmsConfig.Names()));
      }
      fmsConfig.Load(name);
      FCfgUsername = name;
    }
    // Whichever branch ran, strConfig's text is passed to the manifest's properties.
    Config_2_Properties(strConfig.Text());
  });
}

void TVODOveerator::Config_Save(std::string_view config_name) {
  Guarded("TVODOveerator.Config_Save", [&] {
    // In batch mode the configuration is saved only when FForceSave is set.
    if (FBatchMode && !FForceSave) return;
    if (IsBlank(config_name)) {
      fmsConfig.SaveDefault();
    } else {
      fmsConfig.Save(host::ConfigName(config_name));
    }
    // FCfgUsername takes the name the store reports after saving.
    FCfgUsername = fmsConfig.ConfigName();
  });
}

void TVODOveerator::Config_Load_Dialog() {
  Guarded("TVODOveerator.Config_Load_Dialog", [&] {
    // No dialog opens unless the store has this generator's address.
    if (!LoadSaveProps()) return;
    fmsConfig.LoadDialog();
    FCfgUsername = fmsConfig.ConfigName();
  });
}

void TVODOveerator::Config_Save_Dialog() {
  Guarded("TVODOveerator.Config_Save_Dialog", [&] {
    if (!LoadSaveProps()) return;
    fmsConfig.SaveDialog();
    FCfgUsername = fmsConfig.ConfigName();
  });
}

void TVODOveerator::Config_Delete_Dialog() {
  Guarded("TVODOveerator.Config_Delete_Dialog", [&] {
    if (!LoadSaveProps()) return;
    fmsConfig.DeleteDialog();
  });
}

void TVODOveerator::Config_2_Properties(const std::string& config_text) {
  Guarded("TVODOveerator.Config_2_Properties", [&] {
    if (!ExporterManiClass()) return;
    if (TExporterMani* mani = ExporterMani_GoC()) mani->Config_2_Properties(config_text);
  });
}

bool TVODOveerator::TestProperties_Do(TTestPropertiesParams& params, std::string& message,
                                      std::string& focus_name) {
  return Guarded(
      "TVODOveerator.TestProperties_Do",
      [&] {
        // The outputs are cleared first, so a check that passes leaves no stale message or focus.
        message.clear();
        focus_name.clear();
        // Without a manifest class the check passes; a manifest that cannot be created fails it.
        if (!ExporterManiClass()) return true;
        TExporterMani* mani = ExporterMani_GoC();
        return mani != nullptr && mani->TestProperties(params, message, focus_name);
      },
      false);
}

bool TVODOveerator::TestProperties() {
  return Guarded(
      "TVODOveerator.TestProperties",
      [&] {
        TTestPropertiesParams params;
        std::string message, focus_name;
        const bool ok = TestProperties_Do(params, message, focus_name);
        if (!ok) {
          // A message is shown only when the check set has_message. The control named by
          // focus_name is focused only while the frame exists.
          if (params.has_message) {
            host::Current().Msgs().Show("STANDARD", 994, message, "TVODOveerator.TestProperties");
          }
          if (!focus_name.empty() && FConfigFrame) FConfigFrame->FocusControl(focus_name);
        }
        return ok;
      },
      false);
}

bool TVODOveerator::TestAndSetConfig() {
  return Guarded(
      "TVODOveerator.TestAndSetConfig",
      [&] {
        TConfigFrame* frame = ConfigFrame();
        if (!frame) return false;
        // The frame's contents go into a fresh list. The manifest receives that text before the
        // test, but strConfig takes the edit only when the test passes.
        SettingsList edited;
        frame->WriteSettings(edited);
        Config_2_Properties(edited.Text());
        const bool ok = TestProperties();
        if (ok) strConfig = edited;
        return ok;
      },
      false);
}

// ---- settings frame and the generic settings dialog ----

TConfigFrame* TVODOveerator::ConfigFrame() {
  return Guarded(
      "TVODOveerator.ConfigFrame",
      [&]() -> TConfigFrame* {
        // The frame is kept for the generator's lifetime. Its buttons call back into this object.
        if (!FConfigFrame) {
          auto frame = std::make_unique<TConfigFrame>();
          frame->SetShowButtons(true);
          frame->btnLaden.OnClick = [this] { OnConfigLoadClick(); };
          frame->btnLoeschen.OnClick = [this] { OnConfigDeleteClick(); };
          frame->btnSpeichern.OnClick = [this] { OnConfigSaveClick(); };
          frame->btnZurueck.OnClick = [this] { OnZurueckClick(); };
          frame->btnWeiter.OnClick = [this] { OnWeiterClick(); };
          FConfigFrame = std::move(frame);
        }
        return FConfigFrame.get();
      },
      nullptr);
}

bool TVODOveerator::ConfigMaskeExecute() {
  return Guarded(
      "TVODOveerator.ConfigMaskeExecute",
      [&] {
        RequireDialogs();
        host::KindInfo info = class_.KindInfo();
        platform::TForm form("frmKonfiguration", "Konfiguration für " + info.display_caption);
        platform::ApplyFormSetup(form, info.key_text);
        form.SetClientSize(800, 600);
        // ConfigFrame creates the frame on first use, so it may be null only when creation failed.
        TConfigFrame* frame = ConfigFrame();
        if (!frame) return false;
        frame->SetParent(&form);
        // The frame stays with the generator; it leaves the form before the form goes.
        struct TakeOff {
          TConfigFrame* frame;
          ~TakeOff() { frame->SetParent(nullptr); }
        } take_off{frame};
        frame->SetGrow(true);
        frame->SetVisible(true);
        // The preparation hook runs before the frame is filled from strConfig.
        ConfigFrame_Prepare(*frame);
        frame->ShowSettings(strConfig);
        form.OnKeyDown = [frame](std::string_view key) { frame->FormKeyDown(key); };
        // Only OK counts as accepted. OnWeiterClick sets it after a passing test and a save.
        return form.ShowModal() == platform::TModalResult::mrOk;
      },
      false);
}

void TVODOveerator::ConfigFrame_Prepare(TConfigFrame&) {}

TConfigFrame* TVODOveerator::Config_Frame_4_Sender(platform::TControl* sender) {
  // Walks up the parents to the first settings frame; it gives null when there is none.
  for (platform::TControl* c = sender; c != nullptr; c = c->Parent()) {
    if (auto* frame = dynamic_cast<TConfigFrame*>(c)) return frame;
  }
  return nullptr;
}

void TVODOveerator::OnConfigLoadClick() {
  Guarded("TVODOveerator.OnConfigLoadClick", [&] {
    Config_Load_Dialog();
    // The frame shows strConfig again after the load dialog.
    if (FConfigFrame) FConfigFrame->ShowSettings(strConfig);
  });
}

void TVODOveerator::OnConfigDeleteClick() {
  Guarded("TVODOveerator.OnConfigDeleteClick", [&] { Config_Delete_Dialog(); });
}

void TVODOveerator::OnConfigSaveClick() {
  Guarded("TVODOveerator.OnConfigSaveClick", [&] {
    // The save dialog opens only for an edit that passes the test.
    if (TestAndSetConfig()) Config_Save_Dialog();
  });
}

void TVODOveerator::OnWeiterClick() {
  Guarded("TVODOveerator.OnWeiterClick", [&] {
    platform::TForm* form = FConfigFrame ? FConfigFrame->Form() : nullptr;
    if (!form) return;
    // Resetting the result first keeps the form open when the test fails. On success the settings
    // go to the default entry, since an empty name is blank, and the form closes with OK.
    form->SetModalResult(platform::TModalResult::mrNone);
    if (TestAndSetConfig()) {
      if (LoadSaveProps()) Config_Save({});
      form->SetModalResult(platform::TModalResult::mrOk);
    }
  });
}

void TVODOveerator::OnZurueckClick() {
  Guarded("TVODOveerator.OnZurueckClick", [&] {
    platform::TForm* form = FConfigFrame ? FConfigFrame->Form() : nullptr;
    // Cancel closes the form without testing or saving the edit.
    if (form) form->SetModalResult(platform::TModalResult::mrCancel);
  });
}

// ---- exporter manifest ----

TExporterMani* TVODOveerator::ExporterMani_GoC() {
  return Guarded(
      "TVODOveerator.ExporterMani_GoC",
      [&]() -> TExporterMani* {
        // The manifest is created once. Without a manifest class a TExporterMani_VODOVE is used,
        // and a null result from create throws.
        if (!FExporterMani) {
          const TExporterManiClass* cls = ExporterManiClass();
          FExporterMani = cls ? cls->create() : std::make_unique<TExporterMani_VODOVE>();
          if (!FExporterMani) throw std::runtime_error("Das Exportmanifest wurde nicht erzeugt.");
        }
        return FExporterMani.get();
      },
      nullptr);
}

IExFeMani* TVODOveerator::ExFeMani_GoC() {
  // The same manifest object, seen through its IExFeMani interface.
  return ExporterMani_GoC();
}

void TVODOveerator::DeleteOldExportErrors() {
  Guarded("TVODOveerator.DeleteOldExportErrors", [&] {
    if (TExporterMani* mani = ExporterMani_GoC()) {
      // Passes the generator's kind and whether export errors are enabled.
      mani->DeleteOldExportErrors(VODOveerator(), ExportErrorsEnabled());
    }
  });
}

void TVODOveerator::CommitExportErrors(bool delete_old) {
  Guarded("TVODOveerator.CommitExportErrors", [&] {
    TExporterMani* mani = ExporterMani_GoC();
    if (!mani) return;
    // Old errors are deleted before the new ones are committed.
    if (delete_old) DeleteOldExportErrors();
    mani->CommitExportErrors(VODOveerator());
  });
}

void TVODOveerator::BookmarkExportError(int kind, std::string_view section, int number,
                                        std::string_view text, bool flag) {
  Guarded("TVODOveerator.BookmarkExportError", [&] {
    // With export errors disabled, bookmarks are dropped.
    if (!ExportErrorsEnabled()) return;
    if (TExporterMani* mani = ExporterMani_GoC()) {
      mani->BookmarkExportError(kind, section, number, text, flag);
    }
  });
}

std::vector<std::string> TVODOveerator::GetVorhandeneMerkmaleListe() {
  return Guarded("TVODOveerator.GetVorhandeneMerkmaleListe",
                 [&] {
                   TExporterMani* mani = ExporterMani_GoC();
                   // Without a manifest the list is empty.
                   return mani ? mani->GetVorhandeneMerkmaleListe() : std::vector<std::string>{};
                 },
                 {});
}

std::vector<std::string> TVODOveerator::GetVorhandeneWGS() {
  return Guarded("TVODOveerator.GetVorhandeneWGS",
                 [&] {
                   TExporterMani* mani = ExporterMani_GoC();
                   return mani ? mani->GetVorhandeneWGS() : std::vector<std::string>{};
                 },
                 {});
}

void TVODOveerator::MenuLog_Append_VODOVE(std::string_view text) {
  // The entry goes to the manifest's log, under the generator's kind and the current configuration
  // name.
  Guarded("TVODOveerator.MenuLog_Append_VODOVE",
          [&] { TExporterMani::Log(VODOveerator(), FCfgUsername, 0, 0, text); });
}

}  // namespace vela::framework
