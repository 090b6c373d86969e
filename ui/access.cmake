# Keyboard and assistive-tool access to the windows, and the pictures' artwork.
add_library(tavrolin_access STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Accessibility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClickableControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyboardAccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Picture.cpp
)
target_include_directories(tavrolin_access PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tavrolin_access PUBLIC Qt6::Widgets)
# The program's own drawings, used where the icon theme has no picture of its own.
qt_add_resources(tavrolin_access artwork
    PREFIX /artwork
    BASE ${CMAKE_CURRENT_LIST_DIR}/artwork
    FILES
        ${CMAKE_CURRENT_LIST_DIR}/artwork/chooser.svg
        ${CMAKE_CURRENT_LIST_DIR}/artwork/contact.svg
        ${CMAKE_CURRENT_LIST_DIR}/artwork/media.svg
        ${CMAKE_CURRENT_LIST_DIR}/artwork/product-information.svg
        ${CMAKE_CURRENT_LIST_DIR}/artwork/search.svg
        ${CMAKE_CURRENT_LIST_DIR}/artwork/tavrolin.svg
        ${CMAKE_CURRENT_LIST_DIR}/artwork/text-files.svg
)
