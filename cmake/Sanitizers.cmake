# The sanitizer build: CORVALUNE_SANITIZE=address,undefined compiles and links
# every target made after this point with those sanitizers: our libraries, the
# SDK's, the bundle, the tools, the tests and the JUCE host. So the bundle a
# test loads is instrumented too, and every executable that loads it carries
# the sanitizer runtimes. Undefined behaviour ends the process like any other
# report.
set(CORVALUNE_SANITIZE "" CACHE STRING
    "Sanitizers for every target, as -fsanitize takes them (e.g. address,undefined); empty for none")

if(CORVALUNE_SANITIZE)
  # GCC links the shared runtimes into the bundle as well; Clang leaves them to
  # the executable, and the bundle's link with --no-undefined fails.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "CORVALUNE_SANITIZE needs GCC (the compiler is ${CMAKE_CXX_COMPILER_ID})")
  endif()
  add_compile_options(-fsanitize=${CORVALUNE_SANITIZE} -fno-omit-frame-pointer)
  if(CORVALUNE_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
  add_link_options(-fsanitize=${CORVALUNE_SANITIZE})
endif()
