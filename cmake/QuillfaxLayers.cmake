# quillfax_add_layer(NAME [BELOW layer]) makes the static library quillfax_NAME
# of the core folder NAME, whose CMakeLists lists its sources. The library links
# the layer BELOW it (and through it those further down), and its include
# directory holds nothing but a link named NAME to the folder: a layer sees
# "NAME/..." and the folders below it, so an include that runs back up to a
# layer above is a build error. Each header of the layer is also compiled on
# its own (quillfax_NAME_headers), so that a header no source of the layer
# includes is held to the same rule.
function(quillfax_add_layer name)
  cmake_parse_arguments(L "" "BELOW" "" ${ARGN})
  set(include_dir ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${name} ${include_dir}/${name} SYMBOLIC)
  add_library(quillfax_${name} STATIC)
  target_include_directories(quillfax_${name} PUBLIC ${include_dir})
  if(L_BELOW)
    target_link_libraries(quillfax_${name} PUBLIC quillfax_${L_BELOW})
  endif()
  quillfax_set_warnings(quillfax_${name})
  add_subdirectory(${name})

  get_target_property(headers quillfax_${name} SOURCES)
  list(FILTER headers INCLUDE REGEX "\\.h$")
  set(checks "")
  foreach(header ${headers})
    file(RELATIVE_PATH header ${PROJECT_SOURCE_DIR} ${header})
    set(check ${PROJECT_BINARY_DIR}/layers/header-checks/${header}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
    list(APPEND checks ${check})
  endforeach()
  add_library(quillfax_${name}_headers OBJECT ${checks})
  target_link_libraries(quillfax_${name}_headers PRIVATE quillfax_${name})
  quillfax_set_warnings(quillfax_${name}_headers)
endfunction()
