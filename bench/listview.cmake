# The list view alone with 100,000 report rows against the same rows in a plain vector: fill,
# sort, deletion one by one, bytes per row.
add_executable(bench_listview ListViewBenchmark.cpp)
target_link_libraries(bench_listview PRIVATE quillmere_comctl Qt6::Widgets quillmere_bench_support)
