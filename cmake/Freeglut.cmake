# Finds freeglut and names the target that links it in TAVRILON_GLUT_TARGET.
#
# On Linux and the other Unix systems, CMake's own FindGLUT: GLUT::GLUT.
#
# On Windows, freeglut's own CMake package (the one that tools/windows-freeglut, vcpkg and
# MSYS2 install), whose targets carry what CMake's GLUT::GLUT lacks there: FREEGLUT_STATIC for
# the static library, and opengl32, winmm and gdi32 linked after it. The static library is
# linked by default, so that tavrilon.exe runs alone with nothing beside it; with
# TAVRILON_FREEGLUT_STATIC=OFF the program links the DLL instead, and installs it next to
# itself (TAVRILON_GLUT_RUNTIME names it). docs/windows.md says why static is the default.
if(WIN32)
  option(TAVRILON_FREEGLUT_STATIC "Link freeglut's static library into the Windows program" ON)
  find_package(FreeGLUT CONFIG)
  if(TAVRILON_FREEGLUT_STATIC)
    set(TAVRILON_GLUT_TARGET FreeGLUT::freeglut_static)
  else()
    set(TAVRILON_GLUT_TARGET FreeGLUT::freeglut)
    set(TAVRILON_GLUT_RUNTIME $<TARGET_FILE:FreeGLUT::freeglut>)
  endif()
  if(NOT FreeGLUT_FOUND)
    message(FATAL_ERROR "freeglut's CMake package (FreeGLUTConfig.cmake) was not found: name the "
                        "prefix freeglut is installed in with CMAKE_PREFIX_PATH "
                        "(tools/windows-freeglut prints one; docs/windows.md has other ways)")
  elseif(NOT TARGET ${TAVRILON_GLUT_TARGET})
    message(FATAL_ERROR "this freeglut has no ${TAVRILON_GLUT_TARGET}: configure with "
                        "-DTAVRILON_FREEGLUT_STATIC=OFF to link its DLL, shipped beside the "
                        "program, or use a static freeglut (vcpkg: the x64-windows-static triplet)")
  endif()
else()
  find_package(GLUT REQUIRED)
  set(TAVRILON_GLUT_TARGET GLUT::GLUT)
endif()
