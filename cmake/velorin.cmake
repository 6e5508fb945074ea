# Helpers shared by the subsystem lists.

# velorin_subsystem(DEPS targets...)
# Called from src/<name>/CMakeLists.txt: builds velorin_<name> from every .cpp
# below the folder (except main.cpp files, which belong to executables), with
# src/ as the include root: #include "options/options.hpp".
function(velorin_subsystem)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  get_filename_component(name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    file(WRITE ${stub} "")
    set(sources ${stub})
  endif()
  add_library(velorin_${name} STATIC ${sources})
  target_include_directories(velorin_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(velorin_${name} PUBLIC fmt::fmt Threads::Threads ${ARG_DEPS})
endfunction()

# velorin_library(NAME name FOLDERS folders... [PUBLIC targets...] [PRIVATE targets...])
# Builds velorin_<name> from the .cpp files directly inside each folder
# (relative to the calling list's folder), for a subsystem made of several
# libraries whose links say which may use which. Includes are rooted at src/.
function(velorin_library)
  cmake_parse_arguments(ARG "" "NAME" "FOLDERS;PUBLIC;PRIVATE" ${ARGN})
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(velorin_${ARG_NAME} STATIC ${sources})
  target_include_directories(velorin_${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(velorin_${ARG_NAME} PUBLIC fmt::fmt Threads::Threads ${ARG_PUBLIC})
  if(ARG_PRIVATE)
    target_link_libraries(velorin_${ARG_NAME} PRIVATE ${ARG_PRIVATE})
  endif()
endfunction()

# velorin_link_alone(target)
# Links every object of the library into a program with only the libraries
# it declares, so a library that calls into one above it (a dependency
# cycle between libraries) fails the build instead of linking by luck.
function(velorin_link_alone target)
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_alone.cpp)
  file(WRITE ${stub} "int main() { return 0; }\n")
  add_executable(${target}_alone ${stub})
  set_target_properties(${target}_alone PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                   ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${target}_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
endfunction()
