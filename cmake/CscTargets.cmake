# SPDX-License-Identifier: BSD-3-Clause
# csc_add_platform_library(<name> SOURCES ... [DEPENDS ...])
# One shared library per in-house platform library, so the library, the tool and the tests all see
# one instance of each platform's state. Each is private to the package: named libcsc_<name>,
# versioned as libcsc, in the private folder beside it (cmake/CscInstall.cmake installs them).
function(csc_add_platform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME csc_${name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${CSC_SOVERSION}
    LIBRARY_OUTPUT_DIRECTORY ${CSC_PRIVATE_LIBRARY_OUTPUT_DIRECTORY})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/csc>)
  set_property(GLOBAL APPEND PROPERTY CSC_PLATFORM_LIBRARIES ${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

# csc_add_test(<name> SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable, registered in CTest under its own name.
function(csc_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    if("tsan" IN_LIST ARG_LABELS)
      set_property(GLOBAL APPEND PROPERTY CSC_TSAN_TESTS ${name})
    endif()
  endif()
endfunction()

# csc_add_benchmark(<name> SOURCES ... LIBS ...)
function(csc_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# Adds every listed subdirectory that exists, so pieces can land one at a time.
macro(csc_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()
