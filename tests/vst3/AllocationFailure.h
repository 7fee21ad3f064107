// Memory that runs out on request: while an AllocationFailure lives, every
// allocation of at least its threshold throws std::bad_alloc (or answers null
// to a nothrow new), as on a machine out of memory. The test program's global
// operator new and delete are replaced for this.
#pragma once

#include <cstddef>

namespace vst3test {

class AllocationFailure
{
public:
  explicit AllocationFailure(std::size_t minBytes);
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;
};

} // namespace vst3test
