// A locale whose numbers have a decimal comma, as a host has that calls
// setlocale(LC_ALL, "") for a German user. The locale before comes back when
// the object goes.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport {

constexpr const char* kCommaLocale = "de_DE.UTF-8";

class CommaLocale
{
public:
  CommaLocale()
  {
    const char* before = std::setlocale(LC_ALL, nullptr);
    mBefore = before ? before : "C";
    mEntered = std::setlocale(LC_ALL, kCommaLocale) != nullptr;
  }
  ~CommaLocale()
  {
    if (mEntered) std::setlocale(LC_ALL, mBefore.c_str());
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool Entered() const { return mEntered && std::strcmp(std::localeconv()->decimal_point, ",") == 0; }
  // True under CORVALUNE_REQUIRE_LOCALE=1 (CI): a missing locale fails instead of skipping.
  static bool Required()
  {
    const char* value = std::getenv("CORVALUNE_REQUIRE_LOCALE");
    return value && std::string(value) == "1";
  }

private:
  std::string mBefore;
  bool mEntered = false;
};

} // namespace testsupport

// Puts the rest of the test under the comma locale; skips when the system
// lacks it, or fails when it is required.
#define ENTER_COMMA_LOCALE(name)                                                                       \
  ::testsupport::CommaLocale name;                                                                     \
  if (!name.Entered())                                                                                 \
  {                                                                                                    \
    if (::testsupport::CommaLocale::Required())                                                        \
      FAIL() << "the locale " << ::testsupport::kCommaLocale << " is missing (tools/setup.sh makes it)"; \
    GTEST_SKIP() << "the locale " << ::testsupport::kCommaLocale                                       \
                 << " is missing: tools/setup.sh makes it (locales, locale-gen)";                     \
  }
