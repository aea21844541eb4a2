// A private X server (Xvfb) for a window test. Xvfb picks a free display
// itself and writes its number to a pipe, so tests running side by side, or
// another X server on the machine, never take the same one; a server that
// ends without a number, or gives none in time, is started again.
#pragma once

#include <sys/types.h>

#include <string>

class XServer {
 public:
  XServer() = default;
  ~XServer() { Stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Starts the server with one screen of the size given ("WxHxDepth"); false
  // when Xvfb is missing or never came up. Its messages go to /dev/null.
  bool Start(const std::string& screen);
  // Ends the server, as a crashed or stopped X server ends.
  void Stop();
  // ":N" once started, else empty.
  const std::string& Name() const { return name_; }

 private:
  std::string TryStart(const std::string& screen);

  pid_t pid_ = 0;
  std::string name_;
};
