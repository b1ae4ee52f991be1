# SPDX-License-Identifier: BSD-3-Clause
# cmake --install: libcsc, and in the private folder beside it every platform library (each one
# is needed at run time) and the OpenColorIO wrapper module, its default configuration under
# share/csc (both installed where they are defined), the exported headers with the platform
# headers they include, the csc tool, a CMake package (find_package(csc) gives csc::csc) and a
# pkg-config file (csc.pc).
include(CMakePackageConfigHelpers)

set(CSC_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/csc)
# Under include/csc, so that platform headers such as zelcore.h do not land in a shared include/.
set(CSC_INSTALL_HEADERDIR ${CMAKE_INSTALL_INCLUDEDIR}/csc)

set_target_properties(csc PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${CSC_SOVERSION}
  INSTALL_RPATH "$ORIGIN/${CSC_PRIVATE_FOLDER}")
get_property(csc_platform_libraries GLOBAL PROPERTY CSC_PLATFORM_LIBRARIES)
install(TARGETS csc EXPORT csc-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CSC_INSTALL_HEADERDIR})
install(TARGETS ${csc_platform_libraries} EXPORT csc-targets LIBRARY DESTINATION ${CSC_INSTALL_PRIVATE_LIBDIR})

# --- Headers: include/ as it stands, and each platform header it reaches through its quoted
# includes, found by reading them, so a header that starts to include another needs no edit here.
file(GLOB_RECURSE csc_exported_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/*.h)
set(csc_unread ${csc_exported_headers})
set(csc_platform_headers "")
while(csc_unread)
  list(POP_FRONT csc_unread header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} included REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS included)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" name "${line}")
    if(EXISTS ${PROJECT_SOURCE_DIR}/include/${name})
      continue()
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/platform/${name})
      if(NOT ${PROJECT_SOURCE_DIR}/platform/${name} IN_LIST csc_platform_headers)
        list(APPEND csc_platform_headers ${PROJECT_SOURCE_DIR}/platform/${name})
        list(APPEND csc_unread ${PROJECT_SOURCE_DIR}/platform/${name})
      endif()
    else()
      message(FATAL_ERROR "${header} includes \"${name}\", which is neither in include/ nor in platform/")
    endif()
  endforeach()
endwhile()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CSC_INSTALL_HEADERDIR} FILES_MATCHING PATTERN "*.h")
install(FILES ${csc_platform_headers} DESTINATION ${CSC_INSTALL_HEADERDIR})

# --- CMake package.
install(EXPORT csc-targets NAMESPACE csc:: FILE cscTargets.cmake DESTINATION ${CSC_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cscConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cscConfig.cmake INSTALL_DESTINATION ${CSC_INSTALL_CMAKEDIR})
# 0.x: a new minor version may change the API.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cscConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cscConfig.cmake ${PROJECT_BINARY_DIR}/cscConfigVersion.cmake
  DESTINATION ${CSC_INSTALL_CMAKEDIR})

# --- pkg-config: libcsc and the platform libraries its interface needs (its public dependencies,
# followed to the end), as the linker sees them.
set(csc_public_libraries "")
set(csc_unfollowed csc)
while(csc_unfollowed)
  list(POP_FRONT csc_unfollowed library)
  get_target_property(dependencies ${library} INTERFACE_LINK_LIBRARIES)
  foreach(dependency IN LISTS dependencies)
    if(dependency IN_LIST csc_platform_libraries AND NOT dependency IN_LIST csc_public_libraries)
      list(APPEND csc_public_libraries ${dependency})
      list(APPEND csc_unfollowed ${dependency})
    endif()
  endforeach()
endwhile()
set(CSC_PKGCONFIG_LIBS "-lcsc")
foreach(library IN LISTS csc_public_libraries)
  get_target_property(file_name ${library} OUTPUT_NAME)
  string(APPEND CSC_PKGCONFIG_LIBS " -l${file_name}")
endforeach()
# Boost has no pkg-config file; its headers are named where the compiler would not find them itself.
set(CSC_PKGCONFIG_BOOST_CFLAGS "")
get_target_property(csc_boost_include_dirs Boost::headers INTERFACE_INCLUDE_DIRECTORIES)
foreach(directory IN LISTS csc_boost_include_dirs)
  if(NOT directory IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND CSC_PKGCONFIG_BOOST_CFLAGS " -I${directory}")
  endif()
endforeach()
file(RELATIVE_PATH CSC_PKGCONFIG_PREFIX_FROM_PCFILEDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" CSC_PKGCONFIG_PREFIX_FROM_PCFILEDIR "${CSC_PKGCONFIG_PREFIX_FROM_PCFILEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/csc.pc.in ${PROJECT_BINARY_DIR}/csc.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/csc.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
