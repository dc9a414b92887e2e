#pragma once
// Compile-time check of the execution charset a target was built with. Code of
// the system and of the layer keeps text as CP932 bytes; only the Qt peer keeps
// UTF-8. The build marks each target (cmake/Charset.cmake); a target whose flags
// and mark disagree, or that pulls Qt into CP932 code, stops here.

#if defined(TERRAVA_CHARSET_CP932)
static_assert(sizeof("\u8868") == 3, "this target must be compiled with -fexec-charset=CP932");
#if defined(QT_CORE_LIB)
#error "code compiled with the CP932 charset must not include or link Qt; put it in platform/qt"
#endif
#elif defined(TERRAVA_CHARSET_UTF8)
static_assert(sizeof("\u8868") == 4, "the Qt peer must be compiled with the UTF-8 execution charset");
#else
#error "target has no charset mark: call terrava_cp932() or terrava_qt_peer() on it in CMake"
#endif
