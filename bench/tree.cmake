# The shell tree expanding a folder of 10,000 sub-folders against a plain readdir + fstatat loop.
add_executable(bench_tree TreeBenchmark.cpp)
target_link_libraries(bench_tree PRIVATE quillmere_shelltree Qt6::Widgets quillmere_bench_support)
