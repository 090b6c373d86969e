# Writes the four listing text files of a large listing and reports time and peak memory.
add_executable(reports_bench ${CMAKE_CURRENT_LIST_DIR}/reports_bench.cpp)
target_link_libraries(reports_bench PRIVATE tavrolin_reports tavrolin_listing)
