# The main dialog's handlers over a generated folder of 100,000 files: selecting the folder,
# one list's show, "Add To Project Files" with 1,000, 50,000 and every row selected, and a drag
# of 50,000 rows onto the left list.
add_executable(bench_dialog DialogBenchmark.cpp $<TARGET_OBJECTS:quillmere_app_resources>)
target_link_libraries(bench_dialog PRIVATE quillmere_app quillmere_shellapi Qt6::Widgets
    quillmere_bench_support)
