#include <malloc.h>

#include "shell/Project1.h"

int main(int argc, char** argv) {
  // Large blocks (decoded pictures, the GL driver's texture storage) get their own mappings
  // and go back to the system when freed. By default the threshold follows the largest block
  // freed so far, after which machine changes leave holes in the heap that stay resident.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  return RunGuarded(Project1Main, argc, argv);
}
