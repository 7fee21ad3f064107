# DSP benchmarks: nanoseconds per stereo frame for the tone stack, the tremolo
# and the whole signal chain.
add_executable(corvalune_bench_dsp ${CMAKE_CURRENT_LIST_DIR}/DspBench.cpp)
target_link_libraries(corvalune_bench_dsp PRIVATE corvalune_effect corvalune_warnings benchmark::benchmark_main)
