# Each module's own sources beside its blocks: its entry points and catalogue.
# The native modules (plugin/CMakeLists.txt) and the web build
# (web/CMakeLists.txt) both compile these lists. Paths are relative to plugin/.
set(CAMERAS_PLUGIN_SOURCES Plugin.cpp)
set(CAMERA_RIGS_PLUGIN_SOURCES rigs/Plugin.cpp)
