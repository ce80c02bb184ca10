# The engine's sources, read by the desktop build (engine/CMakeLists.txt) and the browser's
# (web/CMakeLists.txt).
file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
