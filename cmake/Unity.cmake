# Sources compiled in batches: one translation unit includes several .cpp files
# of a target, so that the headers they share are read once. scripts/unity-groups.py
# puts files together only where none of them can see a name another keeps to
# itself, so a batch compiles to what its files compile to alone. The batches
# are worked out again at every configure. TERRAVA_UNITY=OFF compiles every file
# on its own.
option(TERRAVA_UNITY "Compile sources in batches that read their headers once" ON)
set(TERRAVA_UNITY_BATCH 12 CACHE STRING "Most sources in one batch")

# terrava_unity_batches(<target>...): sorts the targets' sources into batches.
function(terrava_unity_batches)
  if(NOT TERRAVA_UNITY)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(manifest "")
  foreach(target IN LISTS ARGN)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      string(APPEND manifest "${target}\t${path}\n")
    endforeach()
  endforeach()
  set(manifest_file ${CMAKE_BINARY_DIR}/unity-sources.txt)
  file(WRITE ${manifest_file} "${manifest}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/unity-groups.py ${manifest_file} ${TERRAVA_UNITY_BATCH} ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE batches
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/unity-groups.py could not sort the sources into batches")
  endif()
  string(REPLACE "\n" ";" lines "${batches}")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 target)
    list(GET fields 1 batch)
    list(GET fields 2 path)
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${batch})
  endforeach()
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # A batch includes its files, so GCC takes a test fixture of a file's own
    # unnamed namespace for one declared in a header and warns at every test.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()
