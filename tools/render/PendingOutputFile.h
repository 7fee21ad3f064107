// The output file, written under a temporary name in the output's folder and
// renamed into place only when it is complete: a failed or interrupted render
// leaves no half-written file, and an older file of the same name survives.
#pragma once

#include <string>

namespace render {

class PendingOutputFile
{
public:
  PendingOutputFile() = default;
  ~PendingOutputFile();  // removes the temporary file unless committed
  PendingOutputFile(const PendingOutputFile&) = delete;
  PendingOutputFile& operator=(const PendingOutputFile&) = delete;

  // False with a sentence in `error` when the folder cannot take the file.
  bool create(const std::string& finalPath, std::string& error);

  int descriptor() const { return mDescriptor; }
  const std::string& finalPath() const { return mFinalPath; }

  // Flushes the data to disk and renames the file into place.
  bool commit(std::string& error);
  // Closes and removes the temporary file; safe to call more than once.
  void discard();

private:
  int mDescriptor = -1;
  std::string mTemporaryPath;
  std::string mFinalPath;
};

}  // namespace render
