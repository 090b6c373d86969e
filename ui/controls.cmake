# The list controls of both editions (thin views over one item model) and the status labels.
add_library(tavrolin_controls STATIC
    ${CMAKE_CURRENT_LIST_DIR}/EntryListModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FittingLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlexGrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PathBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SidewaysScrolling.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusBand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusTextFit.cpp
)
target_include_directories(tavrolin_controls PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tavrolin_controls PUBLIC Qt6::Widgets tavrolin_listing)
