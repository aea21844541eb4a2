// A stand-in for the host library of the next ABI version: only its soname
// (libhy2.so.N+1) matters, which a module linked against it needs.
__attribute__((visibility("default"))) int HyNextHostMarker() { return 1; }
