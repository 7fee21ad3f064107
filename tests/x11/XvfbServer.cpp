/*
 * Finds, starts and stops the Xvfb process that gives the tests an X server. Start forks, the
 * child becomes Xvfb, and a pipe carries the display number it picked back to the parent, which
 * builds the object only once that number has arrived. The object then owns the process: its
 * destructor ends it and waits for it, so no zombie is left.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace x11test {

bool XvfbServer::Installed()
{
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && access((folder + "/Xvfb").c_str(), X_OK) == 0) return true;
  return false;
}

bool XvfbServer::Required()
{
  const char* value = std::getenv("CORVALUNE_REQUIRE_X11");
  return value && std::string(value) == "1";
}

std::unique_ptr<XvfbServer> XvfbServer::Start(std::string* error)
{
  int fds[2];
  if (pipe(fds) != 0)
  {
    *error = "pipe failed";
    return nullptr;
  }
  const pid_t pid = fork();
  if (pid < 0)
  {
    close(fds[0]);
    close(fds[1]);
    *error = "fork failed";
    return nullptr;
  }
  if (pid == 0)
  {
    close(fds[0]);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0)
    {
      dup2(devNull, 0);
      dup2(devNull, 1);
      dup2(devNull, 2);
    }
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its copy of the write end: if the child exits without writing, as when
  // exec fails, the read below then sees end of file at once instead of waiting for the timeout.
  close(fds[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  for (;;)
  {
    // The ten seconds apply to each byte, not to the whole number.
    pollfd ready{fds[0], POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty())
  {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    *error = "Xvfb did not start";
    return nullptr;
  }
  return std::unique_ptr<XvfbServer>(new XvfbServer(pid, ":" + number));
}

XvfbServer::~XvfbServer()
{
  kill(mPid, SIGTERM);
  waitpid(mPid, nullptr, 0);
}

} // namespace x11test
