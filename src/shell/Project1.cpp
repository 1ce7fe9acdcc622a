#include "shell/Project1.h"

int Project1Main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
