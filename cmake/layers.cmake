# The show's folders as layers. Each folder is a static library that links
# the folders it uses and nothing else. The build checks both ways a folder
# could reach one it does not use: before it compiles anything, it stops when
# a file includes a header of such a folder (check_layering.cmake); and each
# layer is linked whole, with only the folders it uses, into a program that
# does nothing, so that a call into any other folder is a symbol the link
# cannot find.

set(FOUNTAIN_LAYERS_FILE ${CMAKE_BINARY_DIR}/generated/layers.txt)
file(WRITE ${FOUNTAIN_LAYERS_FILE} "")
set_property(GLOBAL PROPERTY FOUNTAIN_LAYER_FOLDERS "")

# Everything outside the project the layers may use.
add_library(fountain_external INTERFACE)
target_include_directories(fountain_external INTERFACE ${CMAKE_SOURCE_DIR})
# ILUT declares its OpenGL calls only when asked to.
target_compile_definitions(fountain_external INTERFACE ILUT_USE_OPENGL)
target_link_libraries(fountain_external INTERFACE
  GLUT::GLUT OpenGL::GLU OpenGL::GL
  ${ILUT_LIBRARY} ${ILU_LIBRARY} ${IL_LIBRARY}
  PkgConfig::SDL2 PkgConfig::MPG123 fountain_build_info m)

set(FOUNTAIN_LAYER_LINK_MAIN ${CMAKE_BINARY_DIR}/generated/layer_links_main.cpp)
file(WRITE ${FOUNTAIN_LAYER_LINK_MAIN}
  "// Links one layer whole: every symbol it needs must come from what it uses.\n"
  "int main() { return 0; }\n")

function(fountain_layer_target folder out)
  string(REPLACE "/" "_" name ${folder})
  set(${out} fountain_${name} PARENT_SCOPE)
endfunction()

# fountain_layer(FOLDER [USES folder...]): the library of FOLDER's sources,
# linking the folders it uses (each declared before it).
function(fountain_layer folder)
  cmake_parse_arguments(LAYER "" "" "USES" ${ARGN})
  fountain_layer_target(${folder} target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/app/main.cpp)
  add_library(${target} STATIC ${sources})
  fountain_target_warnings(${target})
  target_link_libraries(${target} PUBLIC fountain_external)
  foreach(used ${LAYER_USES})
    fountain_layer_target(${used} used_target)
    if(NOT TARGET ${used_target})
      message(FATAL_ERROR "layer ${folder} uses ${used}, which is not declared before it")
    endif()
    target_link_libraries(${target} PUBLIC ${used_target})
  endforeach()
  add_dependencies(${target} fountain_layering)
  add_executable(${target}_links ${FOUNTAIN_LAYER_LINK_MAIN})
  fountain_target_warnings(${target}_links)
  target_link_libraries(${target}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  string(REPLACE ";" " " uses_text "${LAYER_USES}")
  file(APPEND ${FOUNTAIN_LAYERS_FILE} "${folder}:${uses_text}\n")
  set_property(GLOBAL APPEND PROPERTY FOUNTAIN_LAYER_FOLDERS ${folder})
endfunction()

# Runs the include check whenever a header or source of the layers changes.
file(GLOB_RECURSE fountain_layer_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/timeline/*.h ${CMAKE_SOURCE_DIR}/timeline/*.cpp
  ${CMAKE_SOURCE_DIR}/scenes/*.h ${CMAKE_SOURCE_DIR}/scenes/*.cpp
  ${CMAKE_SOURCE_DIR}/audio/*.h ${CMAKE_SOURCE_DIR}/audio/*.cpp
  ${CMAKE_SOURCE_DIR}/models/*.h ${CMAKE_SOURCE_DIR}/models/*.cpp
  ${CMAKE_SOURCE_DIR}/world/*.h ${CMAKE_SOURCE_DIR}/world/*.cpp
  ${CMAKE_SOURCE_DIR}/effects/*.h ${CMAKE_SOURCE_DIR}/effects/*.cpp
  ${CMAKE_SOURCE_DIR}/particles/*.h ${CMAKE_SOURCE_DIR}/particles/*.cpp
  ${CMAKE_SOURCE_DIR}/math/*.h ${CMAKE_SOURCE_DIR}/math/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp)
set(fountain_layering_stamp ${CMAKE_BINARY_DIR}/generated/layering.stamp)
add_custom_command(OUTPUT ${fountain_layering_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DLAYERS_FILE=${FOUNTAIN_LAYERS_FILE}
    -P ${CMAKE_SOURCE_DIR}/cmake/check_layering.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${fountain_layering_stamp}
  DEPENDS ${fountain_layer_files} ${CMAKE_SOURCE_DIR}/cmake/check_layering.cmake
    ${FOUNTAIN_LAYERS_FILE}
  COMMENT "Checking that no folder includes one it does not use")
add_custom_target(fountain_layering DEPENDS ${fountain_layering_stamp})
