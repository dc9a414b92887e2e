# The fuzz targets of fuzz/targets.txt in the main build: each target's input
# function linked with fuzz/CorpusMain.cpp into build/fuzz/<name>, a program that
# runs it over files, and one test per target over its seeds (from the source
# folder). So a target that no longer compiles fails the build, and one that
# fails on a fixture file fails the tests, in the Release and the sanitizer
# suite alike. build/fuzz/<name> FILE also replays what ./fuzz.sh found.

include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
terrava_fuzz_targets(${CMAKE_CURRENT_LIST_DIR}/targets.txt _fuzz_targets)

add_library(fuzz_corpus_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/CorpusMain.cpp)
foreach(_name IN LISTS _fuzz_targets)
  add_executable(${_name} ${TERRAVA_FUZZ_SOURCE_${_name}})
  set_target_properties(${_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_include_directories(${_name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${_name} PRIVATE fuzz_corpus_main terrava_compute cloudlink_code terrava_thread_waits)
  terrava_cp932(${_name})
  add_test(NAME fuzz_${_name} COMMAND ${_name} ${TERRAVA_FUZZ_CORPUS_OPTIONS_${_name}} ${TERRAVA_FUZZ_SEEDS_${_name}}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(fuzz_${_name} PROPERTIES ENVIRONMENT "${TERRAVA_TEST_ENV}" TIMEOUT 600)
endforeach()
