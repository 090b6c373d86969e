# Writes the four listing text files of a large listing next to dd of the same bytes.
add_executable(reports_bench ${CMAKE_CURRENT_LIST_DIR}/reports_bench.cpp)
target_link_libraries(reports_bench PRIVATE tavrolin_reports tavrolin_listing tavrolin_synthetic)
