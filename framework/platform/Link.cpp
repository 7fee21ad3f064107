#include "framework/platform/Link.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Children started earlier whose exit has not been collected yet.
std::mutex& OpenerMutex()
{
  static std::mutex mutex;
  return mutex;
}

std::vector<pid_t>& PendingOpeners()
{
  static std::vector<pid_t> pending;
  return pending;
}

// Collects the openers that have finished, without waiting for the others.
void ReapFinishedOpeners()
{
  std::vector<pid_t>& pending = PendingOpeners();
  for (auto it = pending.begin(); it != pending.end();)
  {
    int status = 0;
    const pid_t result = waitpid(*it, &status, WNOHANG);
    if (result == 0 || (result < 0 && errno == EINTR))
      ++it;
    else
      it = pending.erase(it);  // finished, or already collected by the host
  }
}

// Starts the desktop's opener with an argument vector (never through a shell).
// The link opens once the opener has started; it is not waited for, since the
// opener may run as long as the browser does and the caller is the host's
// main thread.
bool RunOpener(const std::string& target)
{
  std::lock_guard<std::mutex> lock(OpenerMutex());
  ReapFinishedOpeners();
  const char* opener = "xdg-open";
  std::string arg = target;
  char* argv[] = {const_cast<char*>(opener), arg.data(), nullptr};
  // The opener gets none of the host's open files (audio devices, say) and
  // no blocked signals.
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&files) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0)
  {
    posix_spawn_file_actions_destroy(&files);
    return false;
  }
  sigset_t noSignals;
  sigemptyset(&noSignals);
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, opener, &files, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return false;
  try
  {
    PendingOpeners().push_back(pid);
  }
  catch (const std::bad_alloc&)
  {
    // Not collected: the child stays a zombie until the host exits.
  }
  return true;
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
