/* A tiny shared library for the loading tests: one exported function. */
__attribute__((visibility("default"))) int CloudlinkAnswer(void) { return 42; }
