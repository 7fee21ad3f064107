#include "framework/platform/Link.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace platform {

namespace {

// Starts the desktop's opener with an argument vector (never through a shell)
// and reports whether it succeeded. The opener hands the link to the browser
// and returns at once.
bool RunOpener(const std::string& target)
{
  const char* opener = "xdg-open";
  std::string arg = target;
  char* argv[] = {const_cast<char*>(opener), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool IsValidUrlText(const char* text)
{
  if (!text || !*text) return false;
  for (const char* c = text; *c; ++c)
  {
    const unsigned char ch = static_cast<unsigned char>(*c);
    if (ch <= 0x20 || ch >= 0x7F) return false;
    if (std::strchr("<>\"{}|\\^`", ch)) return false;
  }
  // A scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
  const char* colon = std::strchr(text, ':');
  if (!colon || colon == text) return false;
  for (const char* c = text; c < colon; ++c)
  {
    const unsigned char ch = static_cast<unsigned char>(*c);
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    const bool other = (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.';
    if (!(letter || (c != text && other))) return false;
  }
  return true;
}

bool OpenWebLink(const char* url)
{
  if (!IsValidUrlText(url)) return false;
  return RunOpener(url);
}

bool OpenFileLink(const char* path)
{
  if (!path || !*path) return false;
  std::string absolute = path;
  if (absolute[0] != '/')
  {
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd))) return false;
    absolute = std::string(cwd) + "/" + absolute;
  }
  return RunOpener(absolute);
}

} // namespace platform
