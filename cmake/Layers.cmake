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
  # Noted for orva_write_layer_links: the folder it lives in, what it links.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ORVA_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY ORVA_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY ORVA_USES_${name} ${ARG_USES})
endfunction()

# Writes FILE with a line "FOLDER: FOLDERS IT LINKS" per library of ours,
# for scripts/check-link-layers.sh to hold against scripts/layers.txt: the
# link lists may not reach up where the includes may not.
function(orva_write_layer_links file)
  get_property(libraries GLOBAL PROPERTY ORVA_LIBRARIES)
  set(lines "")
  foreach(library IN LISTS libraries)
    get_property(folder GLOBAL PROPERTY ORVA_FOLDER_${library})
    get_property(uses GLOBAL PROPERTY ORVA_USES_${library})
    set(linked "")
    foreach(used IN LISTS uses)
      get_property(usedFolder GLOBAL PROPERTY ORVA_FOLDER_${used})
      if(usedFolder)
        list(APPEND linked ${usedFolder})
      elseif(used STREQUAL "orva_base")
        list(APPEND linked base)
      endif()
    endforeach()
    list(JOIN linked " " linked)
    string(APPEND lines "${library} ${folder}: ${linked}\n")
  endforeach()
  file(WRITE ${file} "${lines}")
endfunction()
