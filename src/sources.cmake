# The game's sources (the library `game`, without main.cpp, the desktop program's own), read by
# the desktop build (src/CMakeLists.txt) and the browser's (web/CMakeLists.txt).
file(GLOB GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(REMOVE_ITEM GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
