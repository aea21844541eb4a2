# The host's sources that build for every target. The native library
# (host/CMakeLists.txt) and the web build (web/CMakeLists.txt) both compile
# this list, so a new source goes here unless only the native library can
# build it. Paths are relative to host/.
set(HY2_PORTABLE_SOURCES
  src/Hy2dCurve.cpp
  src/HyBehavior.cpp
  src/HyCastTree.cpp
  src/HyHostContext.cpp
  src/HyDeclaration.cpp
  src/HyInput.cpp
  src/HyKeys.cpp
  src/HyLog.cpp
  src/HyModuleAbi.cpp
  src/HyModuleImage.cpp
  src/HyModuleText.cpp
  src/HyObjects.cpp
  src/HyParameter.cpp
  src/HyParameterSlot.cpp
  src/HyPlatform.cpp
  src/HyPlugin.cpp
  src/HyPrototype.cpp
  src/HyRender.cpp
  src/HyScene.cpp
  src/HyTriggerEdits.cpp
  src/HyTriggerStates.cpp
  src/LuMath.cpp)
