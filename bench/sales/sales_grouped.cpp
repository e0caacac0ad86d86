// Writes the sales of the suite in VELA_HOME per branch, day and hour with their receipts, as the
// footfall export reads them, into a file: the program side of bench/sales/run.sh.
//
//   sales_grouped OUT.txt [FROM_DATE TO_DATE]
#include <cstdio>
#include <exception>
#include <string>

#include "host/OpenDefaultSuite.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: sales_grouped OUT.txt [FROM_DATE TO_DATE]\n");
    return 2;
  }
  try {
    auto suite = vela::host::OpenDefaultSuite(vela::host::SuiteHome());
    vela::host::SalesQuery q;
    if (argc == 4) {
      q.from_date = argv[2];
      q.to_date = argv[3];
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    long rows = 0;
    for (auto r = suite->Data().SalesGrouped(q); r->Next(); ++rows) {
      const auto& g = r->Current();
      std::fprintf(out, "%d|%s|%02d|%.2f|%lld|%lld\n", g.branch_no, g.date.c_str(), g.hour,
                   static_cast<double>(g.sales_cents) / 100, static_cast<long long>(g.quantity),
                   static_cast<long long>(g.receipts));
    }
    if (std::fclose(out) != 0) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    std::fprintf(stderr, "%ld rows\n", rows);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sales_grouped: %s\n", e.what());
    return 1;
  }
}
