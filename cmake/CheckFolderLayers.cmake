# Fails when a folder of src/ includes a folder above it.
#
# LAYERS is the folders of src/ from the bottom up; a file may include its own folder and the
# folders listed before it, so the folders form no cycle and their order is the architecture.
# SOURCE_DIR is src/; STAMP is written when every file passes.
set(errors "")
set(position 0)
foreach(folder IN LISTS LAYERS)
  set(below_${folder} ${position})
  math(EXPR position "${position} + 1")
endforeach()
foreach(folder IN LISTS LAYERS)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp"
       "${SOURCE_DIR}/${folder}/*.in")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" target "${line}")
      if(NOT DEFINED below_${target})
        continue()
      endif()
      if(below_${target} GREATER below_${folder})
        string(APPEND errors "  ${f}: ${folder} includes ${target}, a folder above it\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Folders must include only themselves and the folders below them "
                      "(src/CMakeLists.txt lists them from the bottom up):\n${errors}")
endif()
file(WRITE "${STAMP}" "ok\n")
