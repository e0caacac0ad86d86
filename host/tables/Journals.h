// The suite's journals as the generators read them: the till sales lines (sales_journal in
// docs/suite-data.md), line by line through the date index, or grouped and summed by the suite in
// one read, as the aggregating exports need them (sales per branch, day and hour with the number
// of receipts; sales per article and branch over a period). Readers and their errors as in
// host/Reader.h.
//
//   SalesQuery q;
//   q.from_date = "2026-03-02";
//   q.to_date = "2026-03-08";
//   q.branches = {1, 7};
//   for (auto rows = tables.SalesGrouped(q); rows->Next();) {
//     const SalesGroup& g = rows->Current();  // branch_no, date, hour, sums, receipts
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Reader.h"

namespace vela::host {

// Key: date, id (the date index: the lines of a day in journal order).
struct SalesLine {
  int64_t id = 0;
  std::string client_code;
  std::string date;  // YYYY-MM-DD
  std::string time;  // HH:MM:SS
  int till_no = 0;
  int receipt_no = 0;
  int position = 0;
  int branch_no = 0;
  int salesperson_no = 0;
  std::string record_kind;   // two characters; "A9" is a sales line
  std::string booking_flag;  // one character; "N" not booked
  int reference_kind = 0;    // 2: a return referring to its sale
  int ref_till_no = 0, ref_receipt_no = 0, ref_position = 0;
  int64_t article_id = 0;
  std::string article_number, goods_group_system, goods_group_no;
  int size_position = 0;  // 1-based; 0: no size
  double cost_value = 0;
  double sales_value = 0;           // gross revenue of the line
  std::optional<double> net_value;  // absent: to be derived with the VAT rates
  double price_change_amount = 0;
  int quantity = 0;           // negative for returns
  std::string currency_code;  // empty: the home currency
};

// A sales line as an export that writes a record per line reads it: the columns such an export
// uses, the texts as views into the suite's row (valid until the stream moves on; copy what must
// outlive the row). Absent numbers read 0, absent texts "". Fields as in SalesLine.
struct SalesLineView {
  int64_t id = 0;
  std::string_view date;  // YYYY-MM-DD
  std::string_view time;  // HH:MM:SS
  int till_no = 0;
  int receipt_no = 0;
  int branch_no = 0;
  int salesperson_no = 0;
  std::string_view booking_flag;
  int reference_kind = 0;
  int ref_till_no = 0, ref_receipt_no = 0, ref_position = 0;
  int64_t article_id = 0;
  std::string_view article_number, goods_group_system, goods_group_no;
  int size_position = 0;
  double cost_value = 0;
  double sales_value = 0;
  int quantity = 0;
};

// One clock-in/clock-out pair of a person at a till. Key: client_no, date, id.
struct WorkingTime {
  int64_t id = 0;
  int client_no = 0;
  std::string date;        // YYYY-MM-DD
  std::string start_time;  // HH:MM:SS
  std::string end_time;    // HH:MM:SS
  int till_no = 0;
  int64_t partner_no = 0;  // the person: staff.partner_no of the client
};

// What a grouped read of the sales journal covers and how it groups. Every condition holds for a
// line to count; an empty condition holds for every line.
struct SalesQuery {
  // Dates "YYYY-MM-DD", both inclusive.
  std::string from_date, to_date;
  // Only lines of these branches, and never lines of the excluded ones (a negative list).
  std::vector<int> branches;
  std::vector<int> excluded_branches;
  // Only lines with from_time <= time < to_time ("HH:MM:SS"), a daily window.
  std::string from_time, to_time;
  // Only lines whose booking flag is one of these (e.g. " ", "F", "K").
  std::vector<std::string> booking_flags;
  // Leave out the lines of receipts in the table of cancelled receipts (by till and receipt
  // number).
  bool without_cancelled_receipts = false;

  // The dimensions a row stands for, in this order; the lines of the dimensions not chosen are
  // summed together, and their fields of the row keep their defaults (0, "").
  bool by_branch = true;
  bool by_date = true;
  bool by_hour = true;  // the whole hour that contains the line's time
  bool by_article = false;
  bool by_currency = false;  // for converting the sums of each currency

  // Also sum the cost and net values and the price changes (they cost time; without them those
  // sums of the rows read 0).
  bool sum_cost_and_net = false;
};

// One row of a grouped read: the chosen dimensions and the sums over their lines.
struct SalesGroup {
  int branch_no = 0;
  std::string date;
  int hour = 0;  // 0 to 23
  int64_t article_id = 0;
  std::string currency_code;

  double sales_value = 0;  // sum of the lines' sales values
  // Sum of each line's sales value in whole cents, rounded from its decimal value (halves away
  // from 0: 0.145 is 15 cents, -0.145 is -15).
  int64_t sales_cents = 0;
  int64_t quantity = 0;
  // Distinct receipts among the lines; a receipt is (till_no, receipt_no) of its day.
  int64_t receipts = 0;
  int64_t lines = 0;
  // The smallest journal id among the lines: with by_date, the order in which the groups of a day
  // first occur when the journal is read in its order.
  int64_t first_line_id = 0;

  // Only with sum_cost_and_net:
  double cost_value = 0;
  double net_value = 0;  // sum over the lines that have a net value
  int64_t lines_without_net_value = 0;
  double price_change_amount = 0;
};

class JournalTables {
 public:
  virtual ~JournalTables() = default;
  // The sales journal through its date index; SetRange({from_date}, {to_date}) gives a period.
  virtual std::unique_ptr<Reader<SalesLine>> SalesJournal() = 0;
  // The sales journal by receipt: key client_code, till_no, receipt_no, position (a Find on the
  // four parts positions on one line, as a return finds the sale it refers to).
  virtual std::unique_ptr<Reader<SalesLine>> SalesJournalByReceipt() = 0;
  // The lines of one record kind ("A9") over [from_date, to_date] ("YYYY-MM-DD", both inclusive)
  // in journal order (date, id), read in one pass with only the columns of SalesLineView. Raises
  // InvalidInput for a malformed date, ReadError when it cannot read.
  virtual std::unique_ptr<RowStream<SalesLineView>> SalesLinesOfKind(
      const std::string& from_date, const std::string& to_date, const std::string& record_kind) = 0;
  // The working-time journal; SetRange({client_no, from_date}, {client_no, to_date}) gives one
  // client's period in date order.
  virtual std::unique_ptr<Reader<WorkingTime>> WorkingTimes() = 0;
  // The lines the query covers, grouped by its dimensions, one row per group that has lines, in
  // ascending order of the chosen dimensions (branch, date, hour, article, currency). The suite
  // answers it in one read, so the rows stream without the lines passing through the program.
  // Raises InvalidInput for a malformed date or time of the query, ReadError when it cannot read.
  virtual std::unique_ptr<RowStream<SalesGroup>> SalesGrouped(const SalesQuery& query) = 0;

  // Sales per branch, day and hour with their receipts, over [from_date, to_date] for the given
  // branches (empty: all): the grouped read the footfall and staff-planning exports start from.
  std::unique_ptr<RowStream<SalesGroup>> SalesByBranchDayHour(const std::string& from_date,
                                                              const std::string& to_date,
                                                              const std::vector<int>& branches) {
    SalesQuery q;
    q.from_date = from_date;
    q.to_date = to_date;
    q.branches = branches;
    return SalesGrouped(q);
  }
};

}  // namespace vela::host
