# The VGA picture's sources, read by the desktop build (vga/CMakeLists.txt) and the browser's
# (web/CMakeLists.txt).
file(GLOB VGA_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
