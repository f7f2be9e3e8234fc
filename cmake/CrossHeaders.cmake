# The Windows cross build sees only the MinGW sysroot. Header-only libraries installed on the
# build machine (nlohmann-json in /usr/include) reach it through a folder of their own in the
# build tree, holding nothing but their headers, so the build machine's /usr/include never
# joins the cross compiler's include path (its C library headers would shadow MinGW's).
#
# A small package configuration beside the copy lets find_package(nlohmann_json) succeed in
# the cross build exactly as it does natively.
set(TABULOR_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/cross-include)

function(tabulor_cross_header_package package version header_dir)
  if(NOT IS_DIRECTORY /usr/include/${header_dir})
    message(STATUS "${package}: /usr/include/${header_dir} not found, not offered to the cross build")
    return()
  endif()
  file(REMOVE_RECURSE ${TABULOR_CROSS_INCLUDE}/${header_dir})
  file(COPY /usr/include/${header_dir} DESTINATION ${TABULOR_CROSS_INCLUDE})
  set(config_dir ${CMAKE_BINARY_DIR}/cross-packages/${package})
  file(WRITE ${config_dir}/${package}Config.cmake
    "if(NOT TARGET ${package}::${package})\n"
    "  add_library(${package}::${package} INTERFACE IMPORTED)\n"
    "  set_target_properties(${package}::${package} PROPERTIES\n"
    "    INTERFACE_INCLUDE_DIRECTORIES \"${TABULOR_CROSS_INCLUDE}\")\n"
    "endif()\n")
  file(WRITE ${config_dir}/${package}ConfigVersion.cmake
    "set(PACKAGE_VERSION ${version})\n"
    "if(PACKAGE_FIND_VERSION_MAJOR AND NOT PACKAGE_FIND_VERSION_MAJOR EQUAL ${version})\n"
    "  set(PACKAGE_VERSION_UNSUITABLE TRUE)\n"
    "else()\n"
    "  set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
    "endif()\n")
  set(${package}_DIR ${config_dir} CACHE PATH "Cross-build package configuration of ${package}" FORCE)
endfunction()

# nlohmann-json, offered under the major version its headers declare.
file(STRINGS /usr/include/nlohmann/detail/abi_macros.hpp nlohmann_major
  REGEX "#define NLOHMANN_JSON_VERSION_MAJOR [0-9]+")
string(REGEX MATCH "[0-9]+" nlohmann_major "${nlohmann_major}")
if(nlohmann_major)
  tabulor_cross_header_package(nlohmann_json ${nlohmann_major} nlohmann)
endif()
