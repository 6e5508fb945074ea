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
