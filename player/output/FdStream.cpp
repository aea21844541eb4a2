#include "player/output/FdStream.h"

#include <unistd.h>

#include <cerrno>

#include "player/StopSignals.h"

FdStream::Buffer::Buffer() : data(std::size_t{64} * 1024) { setp(data.data(), data.data() + data.size()); }

bool FdStream::Buffer::Drain() {
  for (const char* p = pbase(); p < pptr() && error == 0;) {
    const ssize_t n = fd < 0 ? (errno = EBADF, -1) : ::write(fd, p, static_cast<std::size_t>(pptr() - p));
    if (n >= 0) p += n;
    else if (errno != EINTR || StopSignal()) error = errno;  // a stop signal ends a write that waits
  }
  setp(data.data(), data.data() + data.size());
  return error == 0;
}

int FdStream::Buffer::sync() { return Drain() ? 0 : -1; }

FdStream::Buffer::int_type FdStream::Buffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

bool FdStream::Drain() {
  if (!buffer_.Drain()) setstate(std::ios::badbit);
  return buffer_.error == 0;
}
