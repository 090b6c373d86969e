# The media player panel, kept apart so that only what plays media links Qt Multimedia.
add_library(tavrolin_media STATIC
    ElidedLabel.cpp
    MediaPlayerPanel.cpp
    PlayerControls.cpp
)
target_include_directories(tavrolin_media PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tavrolin_media PUBLIC
    tavrolin_search Qt6::Widgets Qt6::Multimedia Qt6::MultimediaWidgets)
