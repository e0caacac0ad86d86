// webimp: imports the interchange files waiting for a profile before a web-shop export
// (tools/WebImport.h).
#include <iostream>

#include "tools/WebImport.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vela::tools::RunWebImport(args, std::cout, std::cerr);
}
