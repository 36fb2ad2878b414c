# Build helpers shared by every subsystem.
#
# Each folder of src/ is a subsystem with a core library q_<name>_core that may use Qt Core and
# sqlite3 only and, where it has windows, a GUI library q_<name>_gui. A core file that includes a
# Qt Gui or Widgets header fails the build (CheckCoreIncludes.cmake).

set(QUELLORA_WARNINGS -Wall -Wextra -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
                      $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Werror=missing-field-initializers)
function(quellora_target_options target)
  target_compile_options(${target} PRIVATE ${QUELLORA_WARNINGS})
  if(QUELLORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(QUELLORA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  # The fuzz targets steer by the coverage of the code they reach, so the libraries they link
  # carry libFuzzer's counters as well as the sanitizers.
  if(QUELLORA_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# quellora_subsystem(<name> CORE files… [GUI files…] [CORE_DEPENDS libs…] [GUI_DEPENDS libs…])
# Defines q_<name>_core from the CORE files and, when GUI files are given, q_<name>_gui on top of
# it. Each target lists its own sources.
function(quellora_subsystem name)
  cmake_parse_arguments(ARG "" "" "CORE;GUI;CORE_DEPENDS;GUI_DEPENDS" ${ARGN})
  set(core_sources)
  foreach(f IN LISTS ARG_CORE)
    list(APPEND core_sources "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  set(gui_sources)
  foreach(f IN LISTS ARG_GUI)
    list(APPEND gui_sources "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()

  set(core_target q_${name}_core)
  set(check_stamp "${CMAKE_CURRENT_BINARY_DIR}/core_includes.stamp")
  set(check_list "${CMAKE_CURRENT_BINARY_DIR}/core_includes.list")
  file(WRITE "${check_list}" "${core_sources}")
  add_custom_command(
    OUTPUT "${check_stamp}"
    COMMAND ${CMAKE_COMMAND} -DSTAMP=${check_stamp} -DLIST=${check_list} -P
            "${PROJECT_SOURCE_DIR}/cmake/CheckCoreIncludes.cmake"
    DEPENDS ${core_sources} "${PROJECT_SOURCE_DIR}/cmake/CheckCoreIncludes.cmake"
    COMMENT "Checking that ${name} core files stay free of Qt Gui and Widgets")
  add_custom_target(${core_target}_includes DEPENDS "${check_stamp}")

  if(core_sources)
    add_library(${core_target} STATIC ${core_sources})
  else()
    add_library(${core_target} INTERFACE)
  endif()
  add_dependencies(${core_target} ${core_target}_includes)
  if(core_sources)
    target_include_directories(${core_target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${core_target} PUBLIC Qt6::Core ${ARG_CORE_DEPENDS})
    quellora_target_options(${core_target})
  else()
    target_include_directories(${core_target} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${core_target} INTERFACE Qt6::Core ${ARG_CORE_DEPENDS})
  endif()

  if(gui_sources)
    set(gui_target q_${name}_gui)
    add_library(${gui_target} STATIC ${gui_sources})
    target_include_directories(${gui_target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${gui_target} PUBLIC ${core_target} Qt6::Widgets Qt6::Gui
                                               ${ARG_GUI_DEPENDS})
    quellora_target_options(${gui_target})
  endif()
endfunction()

# quellora_test(<name> SOURCES files… LIBS libs… [GUI] [PLATFORM qpa] [LAUNCHER command…])
# One GoogleTest program per subsystem folder of tests/, registered with CTest. It runs on the
# offscreen platform unless PLATFORM names another, started through LAUNCHER when one is given.
function(quellora_test name)
  cmake_parse_arguments(ARG "GUI" "PLATFORM" "SOURCES;LIBS;LAUNCHER" ${ARGN})
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  endif()
  add_executable(test_${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(test_${name} PRIVATE q_test_support_gui)
  else()
    target_link_libraries(test_${name} PRIVATE q_test_support_core)
  endif()
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS})
  quellora_target_options(test_${name})
  target_compile_definitions(test_${name} PRIVATE
    QUELLORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUELLORA_REFERENCE_DIR="${PROJECT_SOURCE_DIR}/tests/reference"
    QUELLORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:test_${name}>)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
                                          "QT_QPA_PLATFORM=${ARG_PLATFORM};LC_ALL=C.UTF-8")
endfunction()
