// The glTF loader's image readers and writers: Debian links them from libstb,
// which the web build compiles from the same headers.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
