// The glTF loader's implementation (a header-only library), compiled here
// once; its JSON reader and image decoder are the system's (libstb).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
