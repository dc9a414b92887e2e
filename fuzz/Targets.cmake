# What the fuzz build and the main build share: the readers the fuzz build
# compiles with coverage, and fuzz/targets.txt read into variables.

# Readers compiled into every target of the fuzz build (fuzz/CMakeLists.txt).
set(TERRAVA_FUZZ_READERS
  app/DocFileFormats.cpp app/TextHelpers.cpp app/PlaneGeometry.cpp
  alignment/RouteText.cpp alignment/SectionText.cpp alignment/SimaText.cpp
  mesh/MeshText.cpp exchange/PointLines.cpp
  platform/base/CString.cpp platform/base/NumberField.cpp platform/text/Mbcs.cpp
  cloudlink/LasFile.cpp cloudlink/LazCodec.cpp cloudlink/LazLayered.cpp)
# Readers that write into the document's stores, compiled into the store targets
# (fuzz/store/); the rest of the system comes from the Release build's libraries.
# Those libraries compile these files each on its own, not in a batch with
# others (TERRAVA_FUZZ_UNBATCHED): an object that held one of them and its
# neighbours would be linked for a neighbour and clash with the instrumented copy.
set(TERRAVA_FUZZ_STORE_READERS
  dxf/DxfReader.cpp dxf/DxfBlocks.cpp dxf/DxfGeometry.cpp dxf/DxfSpline.cpp
  exchange/TextLineSource.cpp
  xml/XmlBase.cpp xml/LandXml.cpp xml/LandXmlOut.cpp xml/LandXmlTin.cpp
  mesh/MeshGridText.cpp sections/EarthworkFiles.cpp)
set(TERRAVA_FUZZ_UNBATCHED ${TERRAVA_FUZZ_READERS} ${TERRAVA_FUZZ_STORE_READERS})

# terrava_fuzz_targets(<targets.txt> <names-var>): the targets in the order of the
# list; for each, TERRAVA_FUZZ_SOURCE_<name> (its source), TERRAVA_FUZZ_STORE_<name>
# (true for a store target), TERRAVA_FUZZ_SEEDS_<name>, TERRAVA_FUZZ_OPTIONS_<name>
# (libFuzzer's) and TERRAVA_FUZZ_CORPUS_OPTIONS_<name> (the corpus program's).
# A target source that the list leaves out stops the configure.
function(terrava_fuzz_targets list_file names_var)
  get_filename_component(_dir ${list_file} DIRECTORY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} _lines)
  set(_names)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(STRIP "${_line}" _line)
    string(REGEX REPLACE "[ \t]+" ";" _fields "${_line}")
    list(POP_FRONT _fields _name)
    set(_seeds)
    set(_options)
    set(_corpus)
    foreach(_f IN LISTS _fields)
      if(_f MATCHES "^-")
        list(APPEND _options ${_f})
      elseif(_f MATCHES "^\\+(.*)")
        list(APPEND _corpus --${CMAKE_MATCH_1})
      else()
        list(APPEND _seeds ${_f})
      endif()
    endforeach()
    if(EXISTS ${_dir}/${_name}.cpp)
      set(TERRAVA_FUZZ_SOURCE_${_name} ${_dir}/${_name}.cpp PARENT_SCOPE)
      set(TERRAVA_FUZZ_STORE_${_name} FALSE PARENT_SCOPE)
    elseif(EXISTS ${_dir}/store/${_name}.cpp)
      set(TERRAVA_FUZZ_SOURCE_${_name} ${_dir}/store/${_name}.cpp PARENT_SCOPE)
      set(TERRAVA_FUZZ_STORE_${_name} TRUE PARENT_SCOPE)
    else()
      message(FATAL_ERROR "${list_file}: ${_name} has no source fuzz/${_name}.cpp or fuzz/store/${_name}.cpp")
    endif()
    if(NOT _seeds)
      message(FATAL_ERROR "${list_file}: ${_name} has no seeds")
    endif()
    set(TERRAVA_FUZZ_SEEDS_${_name} ${_seeds} PARENT_SCOPE)
    set(TERRAVA_FUZZ_OPTIONS_${_name} ${_options} PARENT_SCOPE)
    set(TERRAVA_FUZZ_CORPUS_OPTIONS_${_name} ${_corpus} PARENT_SCOPE)
    list(APPEND _names ${_name})
  endforeach()
  file(GLOB _sources CONFIGURE_DEPENDS ${_dir}/Fuzz*.cpp ${_dir}/store/Fuzz*.cpp)
  foreach(_src IN LISTS _sources)
    get_filename_component(_name ${_src} NAME_WE)
    if(NOT _name IN_LIST _names)
      message(FATAL_ERROR "${_src} is a fuzz target that ${list_file} does not list")
    endif()
  endforeach()
  set(${names_var} ${_names} PARENT_SCOPE)
endfunction()
