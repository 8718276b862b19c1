# The Debian package, made by `cpack -G DEB` in a release build folder. Its library dependencies
# are worked out from the programs by dpkg-shlibdeps; what is loaded only at run time is named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarel)
set(CPACK_PACKAGE_VENDOR "Zarel developers")
set(CPACK_PACKAGE_CONTACT "Zarel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw the n-dimensional hypercube one construction step at a time")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Zarel draws the graph of the n-dimensional hypercube by the reflect-and-connect\n"
  "construction, one step at a time, and saves every picture as a BMP file for slides\n"
  "and papers. The package holds the window (zarel) and the command-line renderer\n"
  "zarel-render, which draws the same pictures without a display, as BMP, PNG, SVG or\n"
  "PDF files, as an animated GIF of the construction, or as a graph file.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugin at run time, so no library link names its package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)
