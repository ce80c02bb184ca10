# The console's sources, read by the desktop build (console/CMakeLists.txt) and the browser's
# (web/CMakeLists.txt).
file(GLOB CONSOLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
