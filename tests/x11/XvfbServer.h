// A private X server for the tests: Xvfb on a display number it picks itself
// (-displayfd), so tests need no display of their own and never clash.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace x11test {

class XvfbServer
{
public:
  // True when an Xvfb executable is on PATH.
  static bool Installed();
  // True when CORVALUNE_REQUIRE_X11=1: a missing Xvfb fails instead of skipping.
  static bool Required();
  // The running server, or null with the reason in *error.
  static std::unique_ptr<XvfbServer> Start(std::string* error);

  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N"
  const std::string& DisplayName() const { return mDisplay; }

private:
  XvfbServer(pid_t pid, std::string display) : mPid(pid), mDisplay(std::move(display)) {}

  pid_t mPid;
  std::string mDisplay;
};

} // namespace x11test
