#include <cstdio>
#include <cstring>

#include "driver/main_flow.h"
#include "platform/make_platform.h"

int main(int argc, char** argv) {
  // The one command-line word that is not a make: it prints and leaves the
  // screen alone.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("velm 1.24\n", stdout);
    return 0;
  }
  velm::RunMake(*velm::MakePlatform(argc, argv));
}
