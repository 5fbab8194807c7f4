# What CPack puts into the .deb, read by CPack for each generator it runs: the program and its
# files, with the licence in Debian's copyright file and the changelog beside it, and without
# the LICENSE file that an installation by hand gets (Debian wants a licence in one place).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_TAVRILON_DEBIAN_PARTS}")
endif()
