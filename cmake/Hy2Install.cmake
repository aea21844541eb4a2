# The SDK as `cmake --install` lays it out:
#   lib/libhy2.so.N            the host library (soname libhy2.so.N, N the ABI version)
#   include/hy2/               its public headers, the plug-in interface
#   lib/hy2/                   the modules (cameras.so)
#   bin/hyplay                 the player, which finds those modules
#   lib/cmake/Hy2/             find_package(Hy2 CONFIG): Hy2::hy2 and hy2_add_plugin()
#   lib/pkgconfig/hy2.pc       the same for builds without CMake
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(HY2_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Hy2)

install(TARGETS cameras camera-rigs LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/hy2)
if(TARGET hyplay)
  install(TARGETS hyplay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  file(RELATIVE_PATH hy2_lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(hyplay PROPERTIES INSTALL_RPATH "$ORIGIN/${hy2_lib_from_bin}")
endif()

install(EXPORT Hy2Targets NAMESPACE Hy2:: DESTINATION ${HY2_CMAKE_DIR} FILE Hy2Targets.cmake)
configure_package_config_file(cmake/Hy2Config.cmake.in ${CMAKE_BINARY_DIR}/cmake/Hy2Config.cmake
  INSTALL_DESTINATION ${HY2_CMAKE_DIR})
# find_package(Hy2 2) asks for a host of ABI 2: the package's major version is the ABI.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/Hy2ConfigVersion.cmake
  VERSION ${HY2_ABI_VERSION}.${PROJECT_VERSION_MINOR} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/Hy2Config.cmake ${CMAKE_BINARY_DIR}/cmake/Hy2ConfigVersion.cmake
  cmake/Hy2Plugin.cmake cmake/hy2-exports.map DESTINATION ${HY2_CMAKE_DIR})

file(RELATIVE_PATH HY2_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(cmake/hy2.pc.in ${CMAKE_BINARY_DIR}/cmake/hy2.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/hy2.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
