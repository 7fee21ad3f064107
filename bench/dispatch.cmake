# One 512-frame stereo block through the 64-bit and the 32-bit dispatch.
add_executable(corvalune_bench_dispatch ${CMAKE_CURRENT_LIST_DIR}/DispatchBench.cpp)
target_link_libraries(corvalune_bench_dispatch PRIVATE corvalune_core benchmark::benchmark_main corvalune_warnings)
target_include_directories(corvalune_bench_dispatch PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
