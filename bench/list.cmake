# Two shell lists over a generated folder of 100,000 files against a plain readdir + fstatat pass
# and `ls -l`; each column's sort; bytes per row.
add_executable(bench_list ListBenchmark.cpp)
target_link_libraries(bench_list PRIVATE quillmere_shelllist quillmere_shellapi Qt6::Widgets quillmere_bench_support)
