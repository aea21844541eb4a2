// Whether a module file is whole and built for this machine, read before the
// module is loaded (not part of the plug-in interface). dlopen maps a
// module's segments from the file as they are; a segment that ends beyond
// the end of the file faults on its first touch (SIGBUS) instead of failing.
#pragma once

#include <string>

// Empty when the file at path is not an ELF file (dlopen then says what it
// is) or is an ELF shared object of this machine's class and processor whose
// program headers and segments all lie inside the file; otherwise one line
// saying what is wrong.
std::string HyModuleImageProblem(const std::string& path);
