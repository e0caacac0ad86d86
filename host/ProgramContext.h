// The suite's program context: values that stay constant for a whole run (store context, client,
// customer, booking stamp), the program's name and title, and the suite's stop request.
//
// The stop request is process-wide and may be set from a signal handler (SIGINT/SIGTERM in batch
// mode); everything else is read on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace vela::host {

struct ProgramContextData {
  std::string context_text = "VELA";
  std::string program_title;
  int16_t client_no = 1;
  std::string client_code;
  std::string customer_name;
  std::string customer_id;
  std::string currency_code;
  std::string default_currency_code = "EUR";
  std::string home_currency_code = "EUR";
  std::string default_tax_country = "DE";
  std::string terminal_id;
  std::string session_suffix;
  std::string booking_stamp;
  int app_count = 0;
  std::string picture_extension = ".jpg";
  std::string null_date;
  int form_query_value = 0;
  // The export kind and type of a scheduled run (entries of the suite's code lists, 0 = none).
  int batch_export_kind = 0;
  int batch_export_type = 0;
  // Regional settings for numbers and dates in texts meant for people (run logs); the formats
  // that a receiver fixes ignore them. The short date is a pattern of platform::FormatLocal.
  char decimal_separator = ',';
  std::string short_date_format = "dd.mm.yyyy";
};

class ProgramContext {
 public:
  ProgramContext() = default;
  explicit ProgramContext(ProgramContextData data) : data_(std::move(data)) {}

  const ProgramContextData& Data() const { return data_; }
  // New values from the suite (after an import); the run-time state stays as it is.
  void SetData(ProgramContextData data) { data_ = std::move(data); }

  // Store context: first part of every configuration-store address.
  const std::string& ContextText() const { return data_.context_text; }
  const std::string& ProgramName() const { return program_name_; }
  void SetProgramName(std::string name) { program_name_ = std::move(name); }
  // Title shown after the program name in the main window's caption.
  const std::string& Title() const { return data_.program_title; }
  int16_t ClientNo() const { return data_.client_no; }
  const std::string& ClientCode() const { return data_.client_code; }
  const std::string& CustomerName() const { return data_.customer_name; }
  const std::string& BookingStamp() const { return data_.booking_stamp; }
  // Configured currency, or the default currency when none is configured.
  std::string Currency() const {
    return data_.currency_code.empty() ? data_.default_currency_code : data_.currency_code;
  }

  // Whether the program runs unattended (messages go to the message log, not to a dialog).
  bool BatchMode() const { return batch_mode_; }
  void SetBatchMode(bool on) { batch_mode_ = on; }

  // The suite asks the program to stop (signal-safe to set).
  static bool StopRequested() { return stop_.load(std::memory_order_relaxed); }
  static void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
  static void ClearStopRequest() { stop_.store(false, std::memory_order_relaxed); }

 private:
  ProgramContextData data_;
  std::string program_name_;
  bool batch_mode_ = false;
  static inline std::atomic<bool> stop_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace vela::host
