# quillfax_include_folders(TARGET SCOPE folder ...) gives TARGET an include
# directory of its own that holds nothing but a link to each named folder of
# the tree ("ui", "tests/support", ...). The target sees "folder/..." and,
# apart from those, only what the libraries it links make visible; a header
# of any other folder is a build error.
function(quillfax_include_folders target scope)
  set(include_dir ${PROJECT_BINARY_DIR}/includes/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${include_dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${include_dir}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${include_dir})
endfunction()

# quillfax_add_layer(NAME [BELOW layer ...]) makes the static library
# quillfax_NAME of the folder NAME, whose CMakeLists lists its sources (and
# adds what the layer alone uses, such as an outside library linked PRIVATE).
# The library links the layers BELOW it (and through them those further down),
# and its include directory holds nothing but a link named NAME to the folder:
# a layer sees "NAME/..." and the layers below it, so an include that runs back
# up to a layer above, or sideways to one it does not link, is a build error.
# Each header of the layer is also compiled on its own
# (quillfax_NAME_headers), so that a header no source of the layer includes is
# held to the same rule.
function(quillfax_add_layer name)
  cmake_parse_arguments(L "" "" "BELOW" ${ARGN})
  add_library(quillfax_${name} STATIC)
  quillfax_include_folders(quillfax_${name} PUBLIC ${name})
  foreach(below ${L_BELOW})
    target_link_libraries(quillfax_${name} PUBLIC quillfax_${below})
  endforeach()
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
