# hy2_add_plugin(NAME SOURCES file...): a plug-in module of the Hy2 host.
#
# The module is loaded with dlopen and exports exactly the three entry points
# (HyGetPluginInfoCount, HyGetPluginInfo, RegisterBehaviorDeclarations): every
# other symbol is hidden, and a version script enforces it. -z,defs makes a
# missing host symbol a link error instead of a load-time surprise. The file
# is NAME.so, without the lib prefix.
set(HY2_EXPORTS_MAP ${CMAKE_CURRENT_LIST_DIR}/hy2-exports.map)

function(hy2_add_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "hy2_add_plugin(${name}): no SOURCES given")
  endif()
  add_library(${name} MODULE ${arg_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${HY2_EXPORTS_MAP})
  target_compile_features(${name} PRIVATE cxx_std_20)
  target_link_libraries(${name} PRIVATE Hy2::hy2)
  target_link_options(${name} PRIVATE -Wl,--version-script=${HY2_EXPORTS_MAP} -Wl,-z,defs)
endfunction()
