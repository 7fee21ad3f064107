# A whole process call through the VST 3 interface of the built bundle, loaded
# with the test host.
add_executable(corvalune_bench_process ${CMAKE_CURRENT_LIST_DIR}/ProcessBench.cpp)
target_compile_definitions(corvalune_bench_process PRIVATE
  CORVALUNE_BUNDLE_PATH="${CMAKE_BINARY_DIR}/Corvalune.vst3/Contents/x86_64-linux/Corvalune.so")
target_link_libraries(corvalune_bench_process PRIVATE corvalune_testhost benchmark::benchmark corvalune_warnings)
if(TARGET Corvalune)
  add_dependencies(corvalune_bench_process Corvalune)
endif()
