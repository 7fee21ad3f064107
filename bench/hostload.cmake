# The built bundle under a host's load, paced in real time: the audio thread's
# lock waits and block times while the editor draws and the host calls in.
# A program of its own (not Google Benchmark); --help lists its options.
find_package(Threads REQUIRED)
add_executable(corvalune_bench_hostload ${CMAKE_CURRENT_LIST_DIR}/HostLoadBench.cpp)
target_compile_definitions(corvalune_bench_hostload PRIVATE CORVALUNE_BUNDLE_PATH="${CORVALUNE_BUNDLE_BINARY}")
target_link_libraries(corvalune_bench_hostload PRIVATE
  corvalune_testhost corvalune_platform Threads::Threads corvalune_warnings)
if(TARGET Corvalune)
  add_dependencies(corvalune_bench_hostload Corvalune)
endif()
