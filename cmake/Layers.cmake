# The computations below the user interface. The folders of the model and the
# computations (TERRAVA_COMPUTE_FOLDERS) build terrava_compute, which links no
# window code: the platform layer without its window parts, the resource tables
# and outside libraries. What in those folders belongs to the windows (dialogs,
# modes, command handlers) is listed in cmake/layers/<folder>.txt:
#
#   ui    <file>   a dialog, window or command: built with the windows
#   compute <file> a file of another folder the computations use (render/)
#
# A file not listed is a computation. compute_link_check links the whole
# library without the window code, so a call upward fails the build.

set(TERRAVA_COMPUTE_FOLDERS app tin points contour mesh alignment sections background dxf xml exchange tools)

# terrava_split_layers(<all sources> <compute out> <windows out>)
function(terrava_split_layers all compute_out windows_out)
  set(_listed_ui)
  set(_listed_compute)
  file(GLOB _lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/layers/*.txt)
  # An edited list configures again.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_lists})
  foreach(_list IN LISTS _lists)
    file(STRINGS ${_list} _lines REGEX "^(ui|compute)[ \t]")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^([a-z]+)[ \t]+([^ \t#]+).*$" "\\1;\\2" _pair "${_line}")
      list(GET _pair 0 _kind)
      list(GET _pair 1 _file)
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${_file})
        message(FATAL_ERROR "${_list}: ${_file} does not exist")
      endif()
      if(_kind STREQUAL "compute")
        list(APPEND _listed_compute ${CMAKE_SOURCE_DIR}/${_file})
      else()
        list(APPEND _listed_ui ${CMAKE_SOURCE_DIR}/${_file})
      endif()
    endforeach()
  endforeach()
  set(_compute)
  set(_windows)
  foreach(_src IN LISTS ${all})
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_src})
    string(REGEX REPLACE "/.*$" "" _folder "${_rel}")
    if(_src IN_LIST _listed_compute)
      list(APPEND _compute ${_src})
    elseif(_folder IN_LIST TERRAVA_COMPUTE_FOLDERS AND NOT _src IN_LIST _listed_ui)
      list(APPEND _compute ${_src})
    else()
      list(APPEND _windows ${_src})
    endif()
  endforeach()
  set(${compute_out} ${_compute} PARENT_SCOPE)
  set(${windows_out} ${_windows} PARENT_SCOPE)
endfunction()
