/*
 * Makes a temporary file in the target's folder, hands out its descriptor for writing and renames
 * it over the target at the end. The calls go create, writes through the descriptor, then commit;
 * a failed commit, or destruction without one, ends in discard. A descriptor of -1 means nothing
 * is open and an empty temporary path means nothing is left to remove, and that is how discard can
 * run repeatedly.
 */
#include "PendingOutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace render {

namespace fs = std::filesystem;

namespace {

std::string systemReason() { return std::strerror(errno); }

}  // namespace

PendingOutputFile::~PendingOutputFile()
{
  discard();
}

bool PendingOutputFile::create(const std::string& finalPath, std::string& error)
{
  mFinalPath = finalPath;
  const fs::path path(finalPath);
  struct stat status {};
  // A failing stat is no error, as a new output does not exist yet.
  if (::stat(finalPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
  {
    error = "the output '" + finalPath + "' is a folder; give the name of the file to write.";
    return false;
  }
  if (path.filename().empty())
  {
    error = "the output '" + finalPath + "' names no file.";
    return false;
  }

  // "mix.wav" has an empty parent path, hence "."; staying in one folder keeps the later rename
  // within one file system.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  // Appended rather than "." + name: g++ 12 misreads that prepend at -O3 as an
  // overlapping copy (-Wrestrict).
  std::string hidden = ".";
  hidden += path.filename().string();
  hidden += ".partial-XXXXXX";
  std::string pattern = (folder / hidden).string();
  // mkstemp overwrites the six X in place, so it needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  mDescriptor = ::mkstemp(name.data());
  if (mDescriptor < 0)
  {
    error = "cannot write into the folder '" + folder.string() + "': " + systemReason() + ".";
    return false;
  }
  mTemporaryPath = name.data();

  // mkstemp makes the file private; the result gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(mDescriptor, 0666 & ~mask);
  return true;
}

bool PendingOutputFile::commit(std::string& error)
{
  if (mDescriptor < 0)
  {
    error = "the output file '" + mFinalPath + "' was not written.";
    return false;
  }
  if (::fsync(mDescriptor) != 0)
  {
    // The reason is read before discard, whose own calls may change errno.
    error = "writing the output file '" + mFinalPath + "' failed: " + systemReason() + ".";
    discard();
    return false;
  }
  const int closed = ::close(mDescriptor);
  // Reset even when close failed, so that discard does not close the same number again.
  mDescriptor = -1;
  if (closed != 0)
  {
    error = "writing the output file '" + mFinalPath + "' failed: " + systemReason() + ".";
    discard();
    return false;
  }
  if (::rename(mTemporaryPath.c_str(), mFinalPath.c_str()) != 0)
  {
    error = "cannot put the output file in place as '" + mFinalPath + "': " + systemReason() + ".";
    discard();
    return false;
  }
  // The temporary name is gone after the rename; clearing it leaves the destructor nothing to
  // unlink.
  mTemporaryPath.clear();
  return true;
}

void PendingOutputFile::discard()
{
  if (mDescriptor >= 0)
  {
    ::close(mDescriptor);
    mDescriptor = -1;
  }
  if (!mTemporaryPath.empty())
  {
    ::unlink(mTemporaryPath.c_str());
    mTemporaryPath.clear();
  }
}

}  // namespace render
