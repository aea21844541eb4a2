// A plug-in module built for the next host ABI: it has the three exports (by
// name only: it is never loaded, so their signatures are left loose), but
// needs the next version's host library. This host must refuse it unloaded.
int HyNextHostMarker();

extern "C" {
__attribute__((visibility("default"))) int HyGetPluginInfoCount() { return HyNextHostMarker(); }
__attribute__((visibility("default"))) void* HyGetPluginInfo(int /*index*/) { return nullptr; }
__attribute__((visibility("default"))) void RegisterBehaviorDeclarations(void* /*declarations*/) {}
}
