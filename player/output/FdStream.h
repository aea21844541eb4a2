// An output stream over a file descriptor that keeps the system's reason for
// the first write that failed, so a message can say why (such as "No space
// left on device"). The descriptor belongs to the caller.
#pragma once

#include <ostream>
#include <streambuf>
#include <vector>

class FdStream : public std::ostream {
 public:
  FdStream() : std::ostream(nullptr) { rdbuf(&buffer_); }
  explicit FdStream(int fd) : FdStream() { Attach(fd); }
  FdStream(const FdStream&) = delete;
  FdStream& operator=(const FdStream&) = delete;

  void Attach(int fd) { buffer_.fd = fd; }
  // Writes out what is buffered; false once any write has failed.
  bool Drain();
  // The errno of the first failed write, or 0.
  int Error() const { return buffer_.error; }

 private:
  struct Buffer : std::streambuf {
    Buffer();
    int sync() override;
    int_type overflow(int_type c) override;
    // A block larger than the buffer is written as it stands, not copied.
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    bool Drain();
    bool Write(const char* p, std::size_t size);

    int fd = -1;
    int error = 0;
    std::vector<char> data;
  };
  Buffer buffer_;
};
