# Raster kit benchmarks: the blits of one editor redraw.
add_executable(corvalune_bench_raster ${CMAKE_CURRENT_LIST_DIR}/RasterBench.cpp)
target_link_libraries(corvalune_bench_raster PRIVATE corvalune_platform corvalune_warnings benchmark::benchmark_main)
