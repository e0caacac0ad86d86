// vela-suite: the suite's administration.
#include <iostream>

#include "tools/SuiteCli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vela::tools::RunSuiteCli(args, std::cin, std::cout, std::cerr);
}
