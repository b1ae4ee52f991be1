# SPDX-License-Identifier: BSD-3-Clause
# cpack -G DEB (in a build folder): one Debian package of everything cmake --install puts down,
# under /usr. Its run-time dependencies come from dpkg-shlibdeps; the private folder is searched for
# the package's own libraries.
set(CPACK_PACKAGE_NAME csc)
set(CPACK_PACKAGE_VENDOR "The csc developers")
set(CPACK_PACKAGE_CONTACT "The csc developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Colour-space conversion of video frames: library, headers and the csc tool")
set(CPACK_PACKAGE_DESCRIPTION
    "libcsc converts video frames and pixel buffers between model (ITU-T H.273), ICC and OpenColorIO colour spaces; the csc tool converts and measures images from the command line.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CSC_PRIVATE_LIBRARY_OUTPUT_DIRECTORY})
# A shlibs file and the ldconfig trigger, as for any package with public libraries.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The exported headers use Boost; programs are built against them with pkg-config or CMake.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libboost-dev, pkg-config")
# The Python module (in /usr/lib/python3/dist-packages) runs in Debian's python3 with numpy; its
# batches need Dask distributed.
if(CSC_PYTHON_FOUND)
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", python3, python3-numpy, python3-distributed")
endif()
include(CPack)
