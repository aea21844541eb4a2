// Which host a module file was linked against, read before the module is
// loaded (not part of the plug-in interface).
#pragma once

#include <optional>
#include <string>

// The soname of the host library (libhy2.so.N) that the ELF module at path
// needs, or none when it needs none or the file has no readable dynamic
// section (dlopen then reports what is wrong with it).
std::optional<std::string> HyNeededHostSoname(const std::string& path);

// Empty when a module needing that host soname may be loaded into this host;
// otherwise one line saying which host the module needs and which this is.
std::string HyHostMismatch(const std::string& neededSoname);
