# A list's Name sort and the name keys in the C order and in German, over ASCII names and names
# that are mostly not ASCII.
add_executable(bench_names NameOrderBenchmark.cpp)
target_link_libraries(bench_names PRIVATE quillmere_shelllist quillmere_shellapi Qt6::Widgets quillmere_bench_support)
