# The Debian package, made by `cpack -G DEB` in a release build folder. Its library dependencies
# are worked out from the programs by dpkg-shlibdeps; what is loaded only at run time is named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarel)
set(CPACK_PACKAGE_VENDOR "Zarel developers")
# Debian wants a name and a mail address; example.org stands in until the project has an address.
set(ZAREL_PACKAGE_CONTACT "Zarel developers <zarel@example.org>" CACHE STRING
  "The Debian package's maintainer, as Name <mail address>")
set(CPACK_PACKAGE_CONTACT ${ZAREL_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw the n-dimensional hypercube one construction step at a time")
# Lines of at most 79 characters, as Debian's tools show them on a terminal.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Zarel draws the graph of the n-dimensional hypercube by the reflect-and-connect\n"
  "construction, one step at a time, and saves every picture as a BMP, PNG, SVG\n"
  "or PDF file for slides, web pages and papers. The package holds the window\n"
  "(zarel) and the command-line renderer zarel-render, which draws the same\n"
  "pictures without a display, in the same formats, as an animated GIF of the\n"
  "construction, or as a graph file.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugin at run time, the PDF writer HarfBuzz's subsetter and libdeflate,
# and the animation giflib, so no library link names their packages.
set(ZAREL_LOADED_DEPENDS "libharfbuzz-subset0, libdeflate0, libgif7")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ${ZAREL_LOADED_DEPENDS}")
set(CPACK_STRIP_FILES ON)

# The Python module is a package of its own, python3-zarel, as Debian names Python modules: the
# programs need no Python and no numpy, and the module needs neither Qt nor the window. It is
# built for one Python version, whose folder for extensions it is in.
if(TARGET zarel_python)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL zarel python)
  set(CPACK_DEBIAN_ZAREL_PACKAGE_NAME zarel)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zarel)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${ZAREL_PYTHON_DEPENDS}, python3-numpy, ${ZAREL_LOADED_DEPENDS}")
  # Only to_networkx() needs networkx.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS python3-networkx)
  # Its synopsis is the programs' one; the text says what this package holds.
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "The zarel module for Python 3 builds the construction step by step in Python\n"
    "programs and Jupyter notebooks: each picture as a numpy array or shown inline,\n"
    "the figure as a networkx graph, and every picture, animation and graph file\n"
    "that zarel-render writes.")
  string(JOIN "" CPACK_DEBIAN_PYTHON_DESCRIPTION ${CPACK_DEBIAN_PYTHON_DESCRIPTION})
endif()
include(CPack)

# What Debian asks of every package beside its programs: the copyright, in the machine-readable
# form, and the changelog, compressed as the manual pages are.
set(ZAREL_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
# Each release is an entry of the changelog, signed by the package's maintainer.
set(ZAREL_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${ZAREL_CHANGELOG}
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/changelog > ${ZAREL_CHANGELOG}
  DEPENDS ${PROJECT_BINARY_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(zarel-changelog ALL DEPENDS ${ZAREL_CHANGELOG})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${ZAREL_CHANGELOG} DESTINATION ${ZAREL_PACKAGE_DOC_DIR})
if(TARGET zarel_python)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${ZAREL_CHANGELOG}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_PYTHON_PACKAGE_NAME} COMPONENT python)
endif()
