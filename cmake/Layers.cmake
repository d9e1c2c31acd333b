# One static library per layer, each linked to the layers below it only.
# Headers are named from the top of the tree ("decoder/limits.h"), so every
# library offers that one include folder; scripts/check-layers.sh keeps a
# layer from including one above it, and runs before anything is compiled.
add_custom_target(orva_check_layers ALL
  COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh ${PROJECT_SOURCE_DIR}
  COMMENT "Checking that every layer includes only the layers below it"
  VERBATIM)

# orva_add_library(NAME SOURCES file... [USES library...])
function(orva_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_USES})
  add_dependencies(${name} orva_check_layers)
  orva_set_warnings(${name})
endfunction()
