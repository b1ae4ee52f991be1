# SPDX-License-Identifier: BSD-3-Clause
# Finds the Python the module is built for: one whose interpreter imports numpy and whose headers are
# installed, beside pybind11. A shim or virtual environment first on PATH often lacks numpy, so every
# python3 on PATH is tried in order, then the system's; -DPython3_EXECUTABLE=... decides outright.
# Sets CSC_PYTHON_FOUND, and Python3_EXECUTABLE for the module, its tests and its tools.

function(csc_python_has_numpy interpreter result)
  execute_process(COMMAND ${interpreter} -c "import numpy" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(CSC_PYTHON_FOUND FALSE)
if(NOT Python3_EXECUTABLE)
  set(csc_python_candidates "")
  string(REPLACE ":" ";" csc_path_folders "$ENV{PATH}")
  foreach(folder IN LISTS csc_path_folders)
    if(folder AND EXISTS ${folder}/python3)
      list(APPEND csc_python_candidates ${folder}/python3)
    endif()
  endforeach()
  list(APPEND csc_python_candidates /usr/bin/python3 /usr/local/bin/python3)
  list(REMOVE_DUPLICATES csc_python_candidates)
  foreach(candidate IN LISTS csc_python_candidates)
    if(EXISTS ${candidate})
      csc_python_has_numpy(${candidate} csc_candidate_has_numpy)
      if(csc_candidate_has_numpy)
        set(Python3_EXECUTABLE ${candidate} CACHE FILEPATH "The Python the csc module is built for")
        break()
      endif()
    endif()
  endforeach()
endif()

if(Python3_EXECUTABLE)
  # The embedding part only for the benchmark that times the module from C++.
  find_package(Python3 COMPONENTS Interpreter Development.Module NumPy OPTIONAL_COMPONENTS Development.Embed QUIET)
  if(Python3_FOUND AND Python3_NumPy_FOUND)
    find_package(pybind11 CONFIG QUIET)
    if(pybind11_FOUND)
      set(CSC_PYTHON_FOUND TRUE)
    endif()
  endif()
endif()

if(CSC_PYTHON_FOUND)
  message(STATUS "Python module csc: for ${Python3_EXECUTABLE} (Python ${Python3_VERSION}, numpy "
    "${Python3_NumPy_VERSION}, pybind11 ${pybind11_VERSION})")
else()
  message(STATUS "Python module csc: not built (needs a python3 with numpy, its headers and pybind11: "
    "scripts/setup.sh installs them)")
endif()
