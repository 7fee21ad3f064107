# Editor redraw: a full 800 x 371 redraw and one knob's region.
add_executable(corvalune_bench_editor ${CMAKE_CURRENT_LIST_DIR}/EditorBench.cpp)
target_link_libraries(corvalune_bench_editor PRIVATE
  corvalune_editor corvalune_core benchmark::benchmark_main corvalune_warnings)
target_include_directories(corvalune_bench_editor PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
