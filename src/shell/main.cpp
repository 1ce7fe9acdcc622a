#include "shell/Project1.h"

int main(int argc, char** argv) { return RunGuarded(Project1Main, argc, argv); }
