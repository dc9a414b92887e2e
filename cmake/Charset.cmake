# Application, layer and test code holds its Japanese literals as CP932 bytes; only
# the Qt peer is compiled with the default UTF-8 execution charset. Every target
# is marked one way or the other, and a header of the layer checks the mark at
# compile time (see platform/base/Charset.h), so a target that mixes the two fails
# to build.
set(TERRAVA_CP932_FLAGS -finput-charset=UTF-8 -fexec-charset=CP932)

function(terrava_cp932 target)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  if(_libs)
    foreach(_lib IN LISTS _libs)
      if(_lib MATCHES "^Qt6::")
        message(FATAL_ERROR "${target} links ${_lib} but is compiled with the CP932 charset")
      endif()
    endforeach()
  endif()
  target_compile_options(${target} PRIVATE ${TERRAVA_CP932_FLAGS})
  target_compile_definitions(${target} PRIVATE TERRAVA_CHARSET_CP932=1)
endfunction()

function(terrava_qt_peer target)
  target_compile_definitions(${target} PRIVATE TERRAVA_CHARSET_UTF8=1)
endfunction()
