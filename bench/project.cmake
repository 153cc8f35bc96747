# The two project lists (project files and other files) over a generated folder of 100,000
# files whose project set holds half of them, and transfers between them, against a plain
# readdir + fstatat pass.
add_executable(bench_project ProjectBenchmark.cpp)
target_link_libraries(bench_project PRIVATE quillmere_project quillmere_shellapi Qt6::Widgets quillmere_bench_support)
