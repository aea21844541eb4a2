#include "HyModuleImage.h"

#ifdef __EMSCRIPTEN__
// The web build's modules are WebAssembly side modules: the file starts with
// the WebAssembly header and, as its first section, the dynamic-linking
// section ("dylink" or "dylink.0") the host's linker reads.
#include <fstream>

std::string HyModuleImageProblem(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char head[32] = {};
  file.read(head, sizeof head);
  const std::string text(head, static_cast<std::size_t>(file.gcount()));
  // Not there, or not WebAssembly at all: dlopen's own message names it.
  if (text.size() < 4 || text.compare(0, 4, std::string("\0asm", 4)) != 0) return {};
  if (text.size() < 8)
    return "the file is cut short (" + std::to_string(text.size()) + " bytes): its header is incomplete";
  if (text.compare(4, 4, std::string("\1\0\0\0", 4)) != 0) return "it is WebAssembly of another version";
  // Section 0 (custom), its size as one LEB128 byte or more, then its name's length and name.
  std::size_t at = 9;
  if (text.size() < 10 || text[8] != 0) return "it is not a side module (no dynamic-linking section)";
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0x80)) ++at;
  ++at;  // past the size's last byte
  const std::size_t nameLength = at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
  const std::string name = at + 1 < text.size() ? text.substr(at + 1, nameLength) : std::string();
  if (name != "dylink" && name != "dylink.0") return "it is not a side module (no dynamic-linking section)";
  return {};
}
#else
#include <fcntl.h>
#include <gelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The class and processor of the modules this host can load.
constexpr int kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#else
#error "name this processor's ELF machine"
#endif

// Closes what libelf and open(2) handed out, on every path.
struct ImageFile {
  int fd = -1;
  Elf* elf = nullptr;
  std::uint64_t size = 0;
  explicit ImageFile(const std::string& path) {
    if (elf_version(EV_CURRENT) == EV_NONE) return;
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    size = static_cast<std::uint64_t>(info.st_size);
    elf = elf_begin(fd, ELF_C_READ, nullptr);
  }
  ~ImageFile() {
    if (elf) elf_end(elf);
    if (fd >= 0) close(fd);
  }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;
};

// Whether offset + length bytes fit in a file of size bytes, without overflow.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

}  // namespace

std::string HyModuleImageProblem(const std::string& path) {
  ImageFile file(path);
  // Not there, not a regular file or not ELF at all: dlopen's own message names it.
  if (!file.elf || elf_kind(file.elf) != ELF_K_ELF) return {};
  const std::string cut = "the file is cut short (" + std::to_string(file.size) + " bytes): ";
  GElf_Ehdr header;
  if (!gelf_getehdr(file.elf, &header)) return cut + "its ELF header is incomplete";
  if (gelf_getclass(file.elf) != kClass)
    return std::string("it is a ") + (kClass == ELFCLASS64 ? "32" : "64") + "-bit module; this host is " +
           (kClass == ELFCLASS64 ? "64" : "32") + "-bit";
  if (header.e_machine != kMachine)
    return "it is built for another processor (ELF machine " + std::to_string(header.e_machine) + "; this host's is " +
           std::to_string(kMachine) + ")";
  if (header.e_type != ET_DYN) return "it is not a shared library (ELF type " + std::to_string(header.e_type) + ")";
  // The count is in the header, unless it needs more than the header's field holds.
  std::size_t count = header.e_phnum;
  if (header.e_phnum == PN_XNUM && elf_getphdrnum(file.elf, &count) != 0) return cut + "its section 0 is missing";
  if (count == 0) return "it has no program headers";
  if (!Inside(header.e_phoff, std::uint64_t{count} * header.e_phentsize, file.size))
    return cut + "its program headers end beyond it";
  for (std::size_t i = 0; i < count; ++i) {
    GElf_Phdr segment;
    if (!gelf_getphdr(file.elf, static_cast<int>(i), &segment)) return cut + "its program headers end beyond it";
    if (!Inside(segment.p_offset, segment.p_filesz, file.size))
      return cut + "segment " + std::to_string(i) + " ends at byte " +
             std::to_string(segment.p_offset + segment.p_filesz);
  }
  return {};
}
#endif
