/*
 * Finds the host library a module needs by reading the ELF file's dynamic section, and compares
 * that soname with this host's own. HyNeededHostSoname yields the soname or none, and
 * HyHostMismatch turns a differing one into a message. Under Emscripten there is no ELF file to
 * read, so the answer is none.
 */
#include "HyModuleAbi.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <gelf.h>
#include <unistd.h>
#endif

#include <string_view>

#include "hy2/HyVersion.h"

namespace {

constexpr std::string_view kHostName = "libhy2.so";

#ifndef __EMSCRIPTEN__
// Closes what libelf and open(2) handed out, on every path.
struct ElfFile {
  int fd = -1;
  Elf* elf = nullptr;
  explicit ElfFile(const std::string& path) {
    // libelf wants elf_version called before elf_begin. On an early return the members keep their
    // defaults, which the destructor skips.
    if (elf_version(EV_CURRENT) == EV_NONE) return;
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) elf = elf_begin(fd, ELF_C_READ, nullptr);
  }
  ~ElfFile() {
    // The ELF handle reads through fd, so it ends before fd is closed.
    if (elf) elf_end(elf);
    if (fd >= 0) close(fd);
  }
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;
};
#endif

// A prefix match: "libhy2.so" and "libhy2.so.3" both count, so a module for another ABI is still
// found and can be reported.
bool IsHostName(std::string_view name) { return name.substr(0, kHostName.size()) == kHostName; }

// The version after "libhy2.so.", or "" for the unversioned name.
std::string_view VersionOf(std::string_view soname) {
  // The name must start with kHostName, since remove_prefix may not exceed the length.
  // "libhy2.so.3" leaves ".3", then "3".
  soname.remove_prefix(kHostName.size());
  return soname.empty() ? soname : soname.substr(1);
}

}  // namespace

#ifdef __EMSCRIPTEN__
// A side module names no host library: the page's main module is the host.
std::optional<std::string> HyNeededHostSoname(const std::string&) { return std::nullopt; }
#else
std::optional<std::string> HyNeededHostSoname(const std::string& path) {
  ElfFile file(path);
  if (!file.elf || elf_kind(file.elf) != ELF_K_ELF) return std::nullopt;
  for (Elf_Scn* section = elf_nextscn(file.elf, nullptr); section; section = elf_nextscn(file.elf, section)) {
    GElf_Shdr header;
    // An entry size of zero is skipped because it is the divisor of the count below.
    if (!gelf_getshdr(section, &header) || header.sh_type != SHT_DYNAMIC || header.sh_entsize == 0) continue;
    Elf_Data* data = elf_getdata(section, nullptr);
    if (!data) continue;
    const auto count = static_cast<int>(header.sh_size / header.sh_entsize);
    for (int i = 0; i < count; ++i) {
      GElf_Dyn entry;
      if (!gelf_getdyn(data, i, &entry) || entry.d_tag != DT_NEEDED) continue;
      // elf_strptr checks the offset against the string table: a corrupt one gives null.
      const char* name = elf_strptr(file.elf, header.sh_link, entry.d_un.d_val);
      if (name && IsHostName(name)) return std::string(name);
    }
  }
  return std::nullopt;
}
#endif

std::string HyHostMismatch(const std::string& neededSoname) {
  // Only an exact match passes; a newer ABI is refused just like an older one.
  if (neededSoname == HY2_SONAME) return {};
  const std::string_view version = VersionOf(neededSoname);
  const std::string needs = version.empty() ? "an unversioned host (" + neededSoname + ")"
                                            : "host ABI " + std::string(version) + " (" + neededSoname + ")";
  return "built for " + needs + ", but this host is ABI " + std::to_string(HY2_ABI_VERSION) +
         " (" HY2_SONAME "): rebuild it against this host's SDK";
}
