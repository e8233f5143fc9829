// The sanitizer runtime defaults for programs whose main() comes from a library (the benchmarks).
#include "tools/host/sanitizer_defaults.h"
