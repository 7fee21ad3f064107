/*
 * Turns the user's bundle argument, or its absence, into the path of one existing shared object. A
 * request is final: if it does not lead to a file, the search ends with an error and no default is
 * tried. Without a request, candidate bundles are tried in order and the first that holds its
 * binary wins. Filesystem queries here use error codes, so a failed one becomes a plain "no"
 * instead of an exception.
 */
#include "BundleLocation.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace render {

namespace fs = std::filesystem;

namespace {

// Name.vst3/Contents/x86_64-linux/Name.so, the layout of a Linux VST 3 bundle.
fs::path binaryInBundle(const fs::path& bundle)
{
  fs::path name = bundle.filename();
  if (name.empty())
    name = bundle.parent_path().filename();  // a path ending in '/'
  // The binary takes its name from the folder: /opt/Corvalune.vst3 gives
  // /opt/Corvalune.vst3/Contents/x86_64-linux/Corvalune.so. A renamed bundle folder therefore has
  // to hold a binary of the new name.
  return bundle / "Contents" / "x86_64-linux" / name.replace_extension(".so");
}

fs::path executableFolder()
{
  // An empty path on failure tells the caller to leave out the candidates that depend on it.
  std::error_code failure;
  const fs::path self = fs::read_symlink("/proc/self/exe", failure);
  return failure ? fs::path() : self.parent_path();
}

bool isFile(const fs::path& path)
{
  std::error_code failure;
  return fs::is_regular_file(path, failure);
}

bool isFolder(const fs::path& path)
{
  std::error_code failure;
  return fs::is_directory(path, failure);
}

}  // namespace

bool locateBundleBinary(const std::string& requested, std::string& binary, std::string& error)
{
  if (!requested.empty())
  {
    const fs::path path(requested);
    if (isFolder(path))
    {
      const fs::path inside = binaryInBundle(path);
      if (!isFile(inside))
      {
        // The message shows the path relative to the bundle, so the user sees which inner file was
        // expected.
        error = "the bundle '" + requested + "' holds no " + inside.lexically_relative(path).string() + ".";
        return false;
      }
      std::error_code failure;
      const fs::path absolute = fs::absolute(inside, failure);
      binary = failure ? inside.string() : absolute.lexically_normal().string();
      return true;
    }
    if (!isFile(path))
    {
      error = "there is no bundle at '" + requested + "'.";
      return false;
    }
    // dlopen searches the library path for a name without a slash.
    std::error_code failure;
    const fs::path absolute = fs::absolute(path, failure);
    binary = failure ? path.string() : absolute.lexically_normal().string();
    return true;
  }

  // Beside the tool first, so a moved build tree or an installed tool loads its
  // own bundle; the build tree's absolute path last.
  std::vector<fs::path> candidates;
  const fs::path folder = executableFolder();
  if (!folder.empty())
  {
    candidates.push_back(folder / CORVALUNE_BUNDLE_FROM_INSTALLED_TOOL);
    candidates.push_back(folder / CORVALUNE_BUNDLE_FROM_BUILD_TOOL);
  }
  candidates.emplace_back(CORVALUNE_BUILD_BUNDLE);
  for (const fs::path& candidate : candidates)
  {
    // The joined paths are tidied as text before use, which resolves any ".." without following
    // links.
    const fs::path inside = binaryInBundle(candidate.lexically_normal());
    if (isFile(inside))
    {
      binary = inside.string();
      return true;
    }
  }
  error = "the Corvalune bundle was not found (looked in";
  // Lists each candidate in the order tried; the first gets only a space before it, the others a
  // comma.
  for (size_t i = 0; i < candidates.size(); ++i)
    error += (i ? ", " : " ") + candidates[i].lexically_normal().string();
  error += "); build it or pass --bundle PATH.";
  return false;
}

}  // namespace render
