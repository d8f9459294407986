# What `cmake --install` puts under a prefix for a host to build against: the two libraries, with their sonames'
# links, the host's headers under include/tnq-1/ (of the component, tnq/; of the platform's services, zok/; of the
# host's side of the platform, host/), a CMake package (find_package(tnq): the targets tnq::tnq and tnq::zok) and a
# pkg-config file (tnq.pc).
include(CMakePackageConfigHelpers)

set(TNQ_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tnq)

install(TARGETS zok tnq EXPORT tnqTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Of the component's headers, only what a host speaks: the entry points, the keys and requests with the words they
# share, and the wire layouts. The context, its state and the control blocks stay inside the library.
install(FILES include/tnq/entry.h include/tnq/keys.h include/tnq/mpls.h include/tnq/request_fields.h
    include/tnq/requests.h include/tnq/wire.h DESTINATION ${TNQ_INSTALL_INCLUDEDIR}/tnq)
install(DIRECTORY include/tnq/wire DESTINATION ${TNQ_INSTALL_INCLUDEDIR}/tnq FILES_MATCHING PATTERN "*.h")
# The reliable message manager's insides stay inside the library.
install(DIRECTORY platform/zok platform/host DESTINATION ${TNQ_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h"
    PATTERN qwixt EXCLUDE)
install(EXPORT tnqTargets NAMESPACE tnq:: DESTINATION ${TNQ_CMAKE_DIR})

configure_package_config_file(cmake/tnqConfig.cmake.in ${PROJECT_BINARY_DIR}/tnqConfig.cmake
    INSTALL_DESTINATION ${TNQ_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tnqConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tnqConfig.cmake ${PROJECT_BINARY_DIR}/tnqConfigVersion.cmake
    DESTINATION ${TNQ_CMAKE_DIR})

# Relative to the file itself, so that the package may be installed under any prefix or moved.
file(RELATIVE_PATH TNQ_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" TNQ_PC_TO_PREFIX ${TNQ_PC_TO_PREFIX})
configure_file(cmake/tnq.pc.in ${PROJECT_BINARY_DIR}/tnq.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tnq.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
