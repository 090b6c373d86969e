# The media player panel: its widgets and the session that drives a media back end for them.
add_library(tavrolin_media STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CannotPlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ElidedLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaPlayerPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaSession.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlayerControls.cpp
)
target_include_directories(tavrolin_media PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tavrolin_media PUBLIC
    tavrolin_search tavrolin_access tavrolin_playback tavrolin_platform Qt6::Widgets)
