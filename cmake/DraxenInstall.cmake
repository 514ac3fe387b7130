# cmake --install BUILD --prefix PREFIX:
#   PREFIX/bin                   draxen, draxen-run, draxen-opb, draxen-check, draxen-campaign
#                                (side by side: draxen-run and draxen-opb run the draxen beside
#                                them, draxen-campaign the draxen-run and draxen-check beside it)
#   PREFIX/lib                   libdraxen.so (SONAME libdraxen.so.MAJOR), libdraxen.a,
#                                libipasirdraxen.a
#   PREFIX/include/draxen        draxen.hpp, ipasir.h
#   PREFIX/lib/cmake/Draxen      the CMake package: find_package(Draxen) gives Draxen::draxen
#                                (shared), Draxen::draxen_static and Draxen::ipasir
#   PREFIX/lib/pkgconfig         draxen.pc (the C++ library), ipasirdraxen.pc (the IPASIR archive)
# Two components: Runtime (the programs and the shared library's versioned
# file) and Development (the rest).  The installed tree may be moved as a
# whole: the CMake and pkg-config files find the files relative to their own
# place.  Not in the fuzz build, which has no libraries.
if(DRAXEN_FUZZ)
  return()
endif()

install(TARGETS draxen draxen-run draxen-opb draxen-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT Runtime)
install(PROGRAMS tools/draxen-campaign DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)

set_target_properties(draxen_lib_shared PROPERTIES EXPORT_NAME draxen)
set_target_properties(draxen_lib_static PROPERTIES EXPORT_NAME draxen_static)
set_target_properties(ipasirdraxen PROPERTIES EXPORT_NAME ipasir)
install(TARGETS draxen_lib_shared draxen_lib_static ipasirdraxen EXPORT DraxenTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(FILES include/draxen/draxen.hpp include/draxen/ipasir.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/draxen
  COMPONENT Development)

# The CMake package.
set(DRAXEN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Draxen)
install(EXPORT DraxenTargets NAMESPACE Draxen:: DESTINATION ${DRAXEN_CMAKE_DIR} COMPONENT Development)
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/DraxenConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/DraxenConfig.cmake
  INSTALL_DESTINATION ${DRAXEN_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/DraxenConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/DraxenConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/DraxenConfigVersion.cmake
  DESTINATION ${DRAXEN_CMAKE_DIR} COMPONENT Development)

# The pkg-config files, with the prefix relative to their own folder.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(DRAXEN_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(DRAXEN_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(DRAXEN_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH DRAXEN_PC_UP "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" DRAXEN_PC_UP "${DRAXEN_PC_UP}")
  set(DRAXEN_PC_PREFIX "\${pcfiledir}/${DRAXEN_PC_UP}")
  set(DRAXEN_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(DRAXEN_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
foreach(pc draxen ipasirdraxen)
  configure_file(cmake/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT Development)
endforeach()
