# The blocks of each module. The native modules (blocks/CMakeLists.txt) and the
# web build (web/CMakeLists.txt) both compile these lists, so a new block's
# source is added here. Paths are relative to blocks/.

# The fifteen camera blocks of cameras.so.
set(CAMERA_BLOCKS_SOURCES
  basic/Dolly.cpp
  basic/OrthographicZoom.cpp
  basic/SetCameraTarget.cpp
  basic/SetClippingPlanes.cpp
  basic/SetFov.cpp
  basic/SetProjection.cpp
  basic/SetZoom.cpp
  fx/CameraColorFilter.cpp
  fx/Vertigo.cpp
  montage/GetCurrentCamera.cpp
  montage/SetAsActiveCamera.cpp
  movement/CameraOrbit.cpp
  movement/JoystickCameraOrbit.cpp
  movement/KeyboardCameraOrbit.cpp
  movement/MouseCameraOrbit.cpp
  movement/OrbitAim.cpp
  movement/OrbitCore.cpp)

# The camera rigs of camera-rigs.so; they share the blocks' declared-list and
# prototype helpers.
set(RIG_BLOCKS_SOURCES
  rigs/BlendMath.cpp
  rigs/BlendToCamera.cpp
  rigs/CameraCollision.cpp
  rigs/CameraDirector.cpp
  rigs/CameraPath.cpp
  rigs/CameraPriority.cpp
  rigs/CameraShake.cpp
  rigs/Compose.cpp
  rigs/Follow.cpp
  rigs/FrameEntity.cpp
  rigs/FrameGroup.cpp
  rigs/ImpulseListener.cpp
  rigs/ImpulseSource.cpp
  rigs/NoiseProfile.cpp
  rigs/SmoothLookAt.cpp)
