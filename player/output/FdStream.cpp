/*
 * Characters collect in a 64 KiB buffer and reach the descriptor through Write. The first errno is
 * kept and not cleared, so later writes send nothing and report failure.
 */
#include "player/output/FdStream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "player/StopSignals.h"

FdStream::Buffer::Buffer() : data(std::size_t{64} * 1024) { setp(data.data(), data.data() + data.size()); }

bool FdStream::Buffer::Write(const char* p, std::size_t size) {
  for (const char* end = p + size; p < end && error == 0;) {
    const ssize_t n = fd < 0 ? (errno = EBADF, -1) : ::write(fd, p, static_cast<std::size_t>(end - p));
    // A write may take only part of the block; the loop goes on with the rest.
    if (n >= 0) p += n;
    else if (errno != EINTR || StopSignal()) error = errno;  // a stop signal ends a write that waits
  }
  return error == 0;
}

bool FdStream::Buffer::Drain() {
  Write(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The buffer is emptied even after a failure, so what was not written is dropped.
  setp(data.data(), data.data() + data.size());
  return error == 0;
}

std::streamsize FdStream::Buffer::xsputn(const char* s, std::streamsize n) {
  const auto size = static_cast<std::size_t>(n);
  if (size > static_cast<std::size_t>(epptr() - pptr())) {
    if (!Drain()) return 0;
    // After the drain, a block of 65536 bytes or more bypasses the buffer; a smaller one now fits.
    if (size >= data.size()) return Write(s, size) ? n : 0;
  }
  std::memcpy(pptr(), s, size);
  pbump(static_cast<int>(size));
  return n;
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
