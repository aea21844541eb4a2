# The player core's sources that build for every target. The native hyplay
# (player/CMakeLists.txt) and the web build (web/CMakeLists.txt) both compile
# this list, so a new source goes here unless it needs what only the native
# player has (the window, EGL, the picture and video writers, Graphviz).
# Paths are relative to player/.
set(HYPLAY_CORE_PORTABLE_SOURCES
  # the commands and the frame loop
  AllocationFaults.cpp
  CataloguePrinter.cpp
  ClassNames.cpp
  JsonTypeName.cpp
  Messages.cpp
  Plugins.cpp
  StopSignals.cpp
  # scene files: reading, building, events and edits
  scene/EditedScene.cpp
  scene/JsonFreeing.cpp
  scene/Scene.cpp
  scene/SceneBehaviors.cpp
  scene/SceneErrors.cpp
  scene/SceneEvents.cpp
  scene/SceneGraph.cpp
  scene/SceneJson.cpp
  scene/SceneObjects.cpp
  scene/Tracks.cpp
  # glTF models: loading, frames, animation
  model/GltfAccessors.cpp
  model/GltfDocument.cpp
  model/GltfFiles.cpp
  model/GltfLibrary.cpp
  model/Model.cpp
  model/ModelAnimation.cpp
  model/ModelFrames.cpp
  # OpenGL ES 3.0 drawing
  render/FrameTargets.cpp
  render/GlDevice.cpp
  render/GlProgram.cpp
  render/GroundDraw.cpp
  render/Lighting.cpp
  render/ModelDraw.cpp
  render/ShadowMap.cpp
  render/ViewMath.cpp
  # what is drawn over the pictures: the director's view, guides, captions and their text
  render/CameraMarks.cpp
  render/Caption.cpp
  render/DirectorView.cpp
  render/FontBake.cpp
  render/FrameCopy.cpp
  render/FrustumDraw.cpp
  render/Guides.cpp
  render/OverlayPainter.cpp
  render/PictureOverlay.cpp
  render/TextAtlas.cpp
  # what a run writes: the trace, the recording and the files they go to
  output/FdStream.cpp
  output/JsonText.cpp
  output/OutputFiles.cpp
  output/Record.cpp
  output/ShortestFloat.cpp
  output/Temporaries.cpp
  output/Trace.cpp
  output/TraceIds.cpp)
