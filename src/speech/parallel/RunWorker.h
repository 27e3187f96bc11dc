#pragma once

#include <sys/types.h>

// The process that speaks runs for the one that started it (`parent`), with frames of
// RunMessages on standard input and output: one Setup, then Run after Run until its input
// ends. Each run is spoken by a child forked from it with the library loaded and untouched,
// so that every run starts from the same state. Single-threaded, so that it may fork. Ends
// with its parent, and with a stop signal, its run's child first.
int RunWorkerMain(pid_t parent);
